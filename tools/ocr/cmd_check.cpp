// kelvane-ocr check: reads every sample of a plan with a dictionary, as the
// overlay reads the game (similarity 0.95 unless given), and says which
// reads were exact, what came back otherwise, which characters were missed
// how often and where, and how many variants the dictionary holds of each
// character of the plan, so a dictionary maker sees what to learn next: a
// missed character held in other shapes needs a sample of this shape, one
// not held at all needs its first.
// Exit 0 when every read was exact, 1 when one was not.
#include <algorithm>
#include <iostream>
#include <map>
#include <vector>

#include "engine/recognition.h"
#include "glyphs/dictionary_file.h"
#include "glyphs/glyph_cut.h"
#include "glyphs/sample_plan.h"
#include "ocr/commands.h"
#include "ocr/picture_source.h"
#include "text/gbk.h"

namespace kelvane::ocr {

namespace {

constexpr OptionSpec kCheckOptions[] = {{"--dict"}, {"--password"}, {"--plan"}, {"--similarity"}};

// The features' similarity.
constexpr float kDefaultSimilarity = 0.95f;
// A read is compared (and quoted) up to this many characters: a sample holds
// at most glyphs::kMaxSampleCharacters, so the rest is all misreads, and the
// comparison's table stays small whatever a large rectangle reads.
constexpr std::size_t kMaxComparedCharacters = 4 * glyphs::kMaxSampleCharacters;
constexpr std::size_t kMaxQuotedCharacters = 80;

// The characters of `wanted` that a longest common run-in-order with `read`
// leaves out: those the read missed (or read as something else).
std::vector<std::string> Missed(const std::vector<std::string>& wanted,
                                const std::vector<std::string>& read) {
    const std::size_t n = wanted.size();
    const std::size_t m = read.size();
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            common[i][j] = wanted[i] == read[j] ? common[i + 1][j + 1] + 1
                                                : std::max(common[i + 1][j], common[i][j + 1]);
        }
    }
    std::vector<std::string> missed;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n) {
        if (j < m && wanted[i] == read[j]) {
            ++i;
            ++j;
        } else if (j < m && common[i][j + 1] >= common[i + 1][j]) {
            ++j;
        } else {
            missed.push_back(wanted[i++]);
        }
    }
    return missed;
}

struct MissedCharacter {
    int count = 0;
    std::vector<int> lines;
};

}  // namespace

int RunCheck(const std::vector<std::string>& args) {
    Arguments arguments;
    std::string error;
    if (!ParseArguments(args, kCheckOptions, arguments, error)) return Fail("check: " + error);
    if (!arguments.positional.empty()) {
        return Fail("check: unexpected argument '" +
                    text::ShortenedUtf8(arguments.positional[0], 40) + "'");
    }
    const auto dictionary = arguments.Get("--dict");
    if (!dictionary || dictionary->empty()) return Fail("check: --dict FILE is required");
    const auto planPath = arguments.Get("--plan");
    if (!planPath) return Fail("check: --plan PLAN is required");
    float similarity = kDefaultSimilarity;
    if (const auto given = arguments.Get("--similarity")) {
        if (!ParseSimilarity(*given, similarity, error)) return Fail("check: " + error);
    }
    glyphs::DictionaryFile file;
    if (!glyphs::OpenDictionaryFile(*dictionary, DictionaryPassword(arguments), file, error)) {
        return Fail("check: " + error);
    }
    if (!file.exists) return Fail("check: cannot read dictionary " + *dictionary);
    std::vector<glyphs::PlanSample> samples;
    if (!glyphs::ReadPlanFile(*planPath, samples, error)) return Fail("check: " + error);

    engine::DictionarySlot slot;
    engine::LoadDictionaryText(slot, file.book.Text());
    PictureCache pictures;
    std::map<std::string, MissedCharacter> missedCharacters;
    std::map<std::string, int> planCharacters;  // character -> variants held
    int exact = 0;
    for (const glyphs::PlanSample& sample : samples) {
        const engine::CaptureBuffer* picture = pictures.Get(sample.picture, error);
        if (picture == nullptr) {
            return Fail("check: " + glyphs::SampleName(sample) + ": " + error);
        }
        if (!glyphs::AreaInside(*picture, sample.area)) {
            return Fail("check: " + glyphs::SampleName(sample) +
                        ": the rectangle is not inside the picture");
        }
        engine::CaptureBuffer rectangle = glyphs::CopyArea(*picture, sample.area);
        const std::string read =
            engine::RecognizePicture(slot, rectangle, sample.colour, similarity, {}, 0, nullptr);

        const std::vector<std::string> wanted = glyphs::SplitCharacters(sample.text);
        std::vector<std::string> got = glyphs::SplitCharacters(read);
        const bool isExact = got == wanted;
        if (got.size() > kMaxComparedCharacters) got.resize(kMaxComparedCharacters);
        exact += isExact;
        std::cout << (isExact ? "exact " : "miss  ") << glyphs::SampleName(sample) << ' '
                  << sample.textUtf8;
        if (!isExact) {
            std::cout << " -> "
                      << (read.empty()
                              ? "(nothing)"
                              : text::ShortenedUtf8(GbkToUtf8Lossy(read), kMaxQuotedCharacters));
        }
        std::cout << '\n';
        for (const std::string& character : wanted) {
            const auto held = file.book.VariantCounts().find(character);
            planCharacters[character] = held == file.book.VariantCounts().end() ? 0 : held->second;
        }
        for (const std::string& character : Missed(wanted, got)) {
            MissedCharacter& entry = missedCharacters[character];
            ++entry.count;
            if (entry.lines.empty() || entry.lines.back() != sample.line) {
                entry.lines.push_back(sample.line);
            }
        }
    }
    if (!missedCharacters.empty()) {
        std::vector<std::pair<std::string, MissedCharacter>> table(missedCharacters.begin(),
                                                                   missedCharacters.end());
        std::stable_sort(table.begin(), table.end(), [](const auto& a, const auto& b) {
            return a.second.count > b.second.count;
        });
        std::cout << "missed characters (character, times, plan lines, variants held):\n";
        for (const auto& [character, entry] : table) {
            std::cout << "  " << GbkToUtf8Lossy(character) << ' ' << entry.count << ' ';
            for (std::size_t i = 0; i < entry.lines.size(); ++i) {
                std::cout << (i > 0 ? "," : "") << entry.lines[i];
            }
            const int variants = planCharacters[character];
            std::cout << ' ' << variants
                      << (variants > 0 ? " (held in other shapes)" : " (not held)") << '\n';
        }
    }
    // Fewest variants first: what needs samples most.
    std::vector<std::pair<std::string, int>> held(planCharacters.begin(), planCharacters.end());
    std::stable_sort(held.begin(), held.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    std::cout << "variants held (character, variants):\n";
    for (const auto& [character, variants] : held) {
        std::cout << "  " << GbkToUtf8Lossy(character) << ' ' << variants << '\n';
    }
    std::cout << exact << " exact of " << samples.size() << '\n';
    std::cout.flush();
    if (!std::cout) return Fail("check: cannot write the result");
    return exact == static_cast<int>(samples.size()) ? kExitOk : kExitNotFound;
}

}  // namespace kelvane::ocr
