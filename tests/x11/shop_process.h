// kelvane-shop run as a child process: commands go to its standard input,
// its standard output is read line by line with a time-out, its standard
// error goes to a file.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace kelvane::testing {

// Runs `program` with `arguments` and the environment changes given
// ("NAME=value"), waits for it and returns its exit code; standard error is
// kept in `errorText`, standard output in `outputText` when given.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, std::string& errorText,
               std::string* outputText = nullptr);

class ShopProcess {
  public:
    ShopProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& errorFile);
    ~ShopProcess();
    ShopProcess(const ShopProcess&) = delete;
    ShopProcess& operator=(const ShopProcess&) = delete;

    void Send(const std::string& line);
    // The next line of output, or empty after timeoutMs.
    std::string ReadLine(int timeoutMs = 5000);

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};

}  // namespace kelvane::testing
