// Runs a built program as a child process and collects its exit code and
// both output streams, for the tests that treat kelvane-ocr as a user would.
#pragma once

#include <string>
#include <vector>

#include "tools/tool_files.h"

namespace kelvane::testing {

struct ToolResult {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

ToolResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& extraEnvironment = {});

}  // namespace kelvane::testing

#ifdef KELVANE_OCR
namespace kelvane::testing {
inline ToolResult RunOcr(const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnvironment = {}) {
    return RunProgram(KELVANE_OCR, args, extraEnvironment);
}
}  // namespace kelvane::testing
#endif
