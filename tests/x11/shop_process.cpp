#include "x11/shop_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kelvane::testing {
namespace {

std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

namespace {

std::string TakeFile(const char* path) {
    std::ifstream file(path);
    std::string text(std::istreambuf_iterator<char>(file), {});
    unlink(path);
    return text;
}

}  // namespace

int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, std::string& errorText,
               std::string* outputText) {
    char errorPath[] = "/tmp/kelvane-run-XXXXXX";
    char outputPath[] = "/tmp/kelvane-out-XXXXXX";
    const int errorFile = mkstemp(errorPath);
    const int outputFile = mkstemp(outputPath);
    if (errorFile < 0 || outputFile < 0) throw std::runtime_error("mkstemp failed");
    std::vector<char*> argv = Argv(program, arguments);
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& change : environment) putenv(const_cast<char*>(change.c_str()));
        dup2(errorFile, 2);
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        dup2(outputFile, 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(errorFile);
    close(outputFile);
    int status = 0;
    waitpid(pid, &status, 0);
    errorText = TakeFile(errorPath);
    std::string output = TakeFile(outputPath);
    if (outputText != nullptr) *outputText = std::move(output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int MakeShopDictionary(const std::string& ocr, const std::string& sourceDir,
                       const std::string& dictionary, std::string& errorText) {
    return RunProgram(ocr,
                      {"mkdict", "--font", kShopFont, "--pixel-size", kShopPixelSize,
                       "--chars-file", sourceDir + "/sample/glyphs.txt", "-o", dictionary},
                      {}, errorText);
}

std::unique_ptr<ShopProcess> ShopProcess::StartSample(const std::string& program,
                                                      const std::string& sourceDir,
                                                      const std::string& errorFile, Look look) {
    std::vector<std::string> arguments{"--font",       kShopFont,  "--pixel-size",
                                       kShopPixelSize, "--roster", sourceDir + "/sample/roster.txt",
                                       "--seed",       "7"};
    if (look == Look::Mono) arguments.push_back("--mono");
    return std::make_unique<ShopProcess>(program, arguments, errorFile);
}

ShopProcess::ShopProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& errorFile) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
    std::vector<char*> argv = Argv(program, arguments);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        const int error = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (error >= 0) dup2(error, 2);
        close(toChild[1]);
        close(fromChild[0]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
}

ShopProcess::~ShopProcess() {
    Send("quit");
    close(input_);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            close(output_);
            return;
        }
        usleep(20000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(output_);
}

void ShopProcess::Send(const std::string& line) {
    const std::string data = line + "\n";
    [[maybe_unused]] const ssize_t written = write(input_, data.data(), data.size());
}

std::string ShopProcess::ReadLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd descriptor{output_, POLLIN, 0};
        if (poll(&descriptor, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[1024];
        const ssize_t length = read(output_, buffer, sizeof buffer);
        if (length <= 0) return {};
        buffered_.append(buffer, static_cast<std::size_t>(length));
    }
}

}  // namespace kelvane::testing
