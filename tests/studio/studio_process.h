// kelvane-glyphs run as a child process on the test display. What it
// reports ("kelvane-glyphs: LINE" on standard error) is read line by line
// with a time-out; everything else it writes is kept for failure messages.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvane::testing {

class StudioProcess {
  public:
    // `environment` adds "NAME=value" entries to the test's own.
    StudioProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& environment);
    ~StudioProcess();
    StudioProcess(const StudioProcess&) = delete;
    StudioProcess& operator=(const StudioProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The next report without its prefix, or nothing after timeoutMs.
    std::optional<std::string> NextReport(int timeoutMs = 10000);
    // All it wrote to standard error so far.
    const std::string& Log() const { return log_; }

  private:
    bool ReadMore(int timeoutMs);

    pid_t pid_ = -1;
    int errors_ = -1;
    std::string pending_;
    std::string log_;
};

}  // namespace kelvane::testing
