// The running program as the operating system sees it: its file, its
// command line and its environment, in UTF-8 whatever the system keeps.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::platform {

// The full path of the running program's file; empty when the system does
// not say. Its folder is Kelvane's run directory.
std::filesystem::path ProgramFile();

// Its file name ("kelvane", "kelvane-ocr.exe") as UTF-8; empty when unknown.
std::string ProgramFileName();

// The command line, program name first, as UTF-8 texts. On Linux these are
// `argv` as given; on Windows the wide command line, since `argv` holds only
// what the ANSI code page can express.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The value of an environment variable as UTF-8, or nothing when unset.
std::optional<std::string> EnvironmentVariable(const char* name);

}  // namespace kelvane::platform
