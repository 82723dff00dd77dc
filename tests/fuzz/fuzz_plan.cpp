// Sample plans and dictionary files from outside, through the learner's own
// path as kelvane-ocr learn --plan takes it: the plan is read from a file,
// its samples cut (every picture is one fixed picture), and the glyphs
// merged into a dictionary file under its lock. The dictionary must then
// open again with every glyph learned, and a refused input must leave the
// file as it was. Byte 0 picks the mode: even, the input is a plan learned
// into an empty dictionary; odd, it is a dictionary file learned into.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "glyphs/dictionary_file.h"
#include "glyphs/learning.h"
#include "glyphs/sample_plan.h"

using namespace kelvane;

namespace {

engine::CaptureBuffer FixedPicture() {
    constexpr int kWidth = 64;
    constexpr int kHeight = 24;
    std::vector<std::uint8_t> pixels(kWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool stroke = (x % 13 < 9) && ((x * 5 + y * 3) % 7 < 3 || y % 8 == 4);
            const auto value = static_cast<std::uint8_t>(stroke ? 200 + (x % 50) : 20 + y);
            for (int c = 0; c < 3; ++c) pixels[(y * kWidth + x) * 3 + c] = value;
        }
    }
    engine::CaptureBuffer picture;
    picture.Hold(std::move(pixels), kWidth, kHeight);
    return picture;
}

// A folder of this process's own, holding the picture file "shop.png" that
// plans may name (its content is never decoded here).
const std::string& Folder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/fuzz_plan.XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        std::ofstream(std::string(pattern) + "/shop.png") << "picture";
        return std::string(pattern);
    }();
    return folder;
}

void Write(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Learns the samples into the dictionary as learn does and checks what it
// left: every glyph of a sample not refused is held.
void LearnInto(const std::string& dictionary, const std::vector<glyphs::LearnedSample>& learned) {
    const std::string before = Read(dictionary);
    glyphs::DictionaryMerge merge;
    std::string error;
    if (!glyphs::MergeIntoDictionaryFile(dictionary, "", std::nullopt, learned, merge, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        if (Read(dictionary) != before) std::abort();
        return;
    }
    glyphs::DictionaryFile again;
    if (!glyphs::OpenDictionaryFile(dictionary, "", again, error)) std::abort();
    for (const std::string& refusal : merge.refusals) {
        if (refusal.find('\n') != std::string::npos) std::abort();
    }
    if (!merge.refusals.empty()) return;
    for (const glyphs::LearnedSample& sample : learned) {
        for (const glyphs::LearnedGlyph& glyph : sample.glyphs) {
            if (!glyphs::GlyphLine(glyph).empty() && !again.book.Holds(glyph)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    static const engine::CaptureBuffer picture = FixedPicture();
    const std::string dictionary = Folder() + "/pzzk.txt";
    ::unlink(dictionary.c_str());
    if ((data[0] & 1) == 0) {
        const std::string plan = Folder() + "/plan.txt";
        Write(plan, input);
        std::vector<glyphs::PlanSample> samples;
        std::string error;
        if (!glyphs::ReadPlanFile(plan, samples, error)) {
            if (error.empty() || error.find('\n') != std::string::npos) std::abort();
            return 0;
        }
        glyphs::PlanCut cut;
        const auto lookup = [](const std::string&, std::string&) { return &picture; };
        if (!glyphs::CutPlanSamples(samples, lookup, cut, error)) std::abort();
        if (cut.refused != static_cast<int>(cut.refusals.size())) std::abort();
        LearnInto(dictionary, cut.samples);
        return 0;
    }
    Write(dictionary, input);
    const glyphs::SampleCut cut =
        glyphs::CutSample(picture, {0, 0, 63, 23}, "#150", 0, "\xCC\xFA\xBD\xA3\xC8\xFD");
    LearnInto(dictionary, {{"sample", cut.glyphs}});
    return 0;
}
