#include "platform/program.h"

#include "platform/files.h"

namespace kelvane::platform {

std::string ProgramFileName() { return PathToUtf8(ProgramFile().filename()); }

}  // namespace kelvane::platform
