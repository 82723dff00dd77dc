// The held pictures with the held sample dictionary: the cases of
// tests/data/held_pictures.txt, which the Windows build runs too.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tools/tool_process.h"

namespace kelvane::ocr {
namespace {

using testing::RunOcr;
using testing::ToolResult;

const std::string kData = KELVANE_SOURCE_DIR "/tests/data";

struct HeldCase {
    std::string line;
    std::vector<std::string> args;
    std::string out;
};

std::vector<HeldCase> ReadCases() {
    std::ifstream in(kData + "/held_pictures.txt");
    std::vector<HeldCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') continue;
        const std::size_t arrow = line.find(" => ");
        if (arrow == std::string::npos) {
            ADD_FAILURE() << "no \" => \" in " << line;
            continue;
        }
        HeldCase c;
        c.line = line;
        std::istringstream words(line.substr(0, arrow));
        for (std::string word; words >> word;) {
            for (std::size_t at; (at = word.find("{data}")) != std::string::npos;) {
                word.replace(at, 6, kData);
            }
            c.args.push_back(word);
        }
        c.out = line.substr(arrow + 4) + "\n";
        cases.push_back(std::move(c));
    }
    return cases;
}

TEST(HeldPicturesTest, ReadTheirTextsWithTheFeaturesColours) {
    const std::vector<HeldCase> cases = ReadCases();
    ASSERT_FALSE(cases.empty());
    for (const HeldCase& c : cases) {
        const ToolResult result = RunOcr(c.args);
        EXPECT_EQ(result.exitCode, 0) << c.line << ": " << result.err;
        EXPECT_EQ(result.out, c.out) << c.line;
    }
}

}  // namespace
}  // namespace kelvane::ocr
