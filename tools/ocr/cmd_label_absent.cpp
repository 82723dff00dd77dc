// kelvane-ocr label where the build has no text recogniser (the Windows
// build leaves it out).
#include "ocr/commands.h"

namespace kelvane::ocr {

int RunLabel(const std::vector<std::string>&) {
    return Fail(
        "label needs the Linux build: this one has no text recogniser to propose names with");
}

}  // namespace kelvane::ocr
