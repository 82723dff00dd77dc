#include "studio/studio_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace kelvane::testing {

namespace {

constexpr std::string_view kReportPrefix = "kelvane-glyphs: ";

}  // namespace

StudioProcess::StudioProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
        const int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        dup2(nothing, 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    errors_ = pipeEnds[0];
}

StudioProcess::~StudioProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        bool ended = false;
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
            if (!ended) usleep(20000);
        }
        if (!ended) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (errors_ >= 0) close(errors_);
}

bool StudioProcess::ReadMore(int timeoutMs) {
    pollfd descriptor{errors_, POLLIN, 0};
    if (poll(&descriptor, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t length = read(errors_, buffer, sizeof buffer);
    if (length <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(length));
    log_.append(buffer, static_cast<std::size_t>(length));
    return true;
}

std::optional<std::string> StudioProcess::NextReport(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (line.starts_with(kReportPrefix)) return line.substr(kReportPrefix.size());
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadMore(static_cast<int>(left.count()))) {
            if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
            // The studio ended (end of file): nothing more will come.
            pollfd descriptor{errors_, POLLIN, 0};
            if (poll(&descriptor, 1, 0) > 0 && (descriptor.revents & POLLHUP)) return std::nullopt;
        }
    }
}

}  // namespace kelvane::testing
