// kelvane-ocr mkdict where the build has no FreeType to render a font with.
#include "ocr/commands.h"

namespace kelvane::ocr {

int RunMakeDictionary(const std::vector<std::string>&) {
    return Fail(
        "mkdict is not in this build (it was built without FreeType); "
        "make the dictionary with a kelvane-ocr that has it");
}

}  // namespace kelvane::ocr
