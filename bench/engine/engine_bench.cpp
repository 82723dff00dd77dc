// Recognition speed on pictures the size of the shop strip (1101 x 180, five
// names at 16 px, "#121", similarity 0.95f) and of the item-name region
// (561 x 371, one name, "#123"), through ScreenKit::RecognizeText over a
// PictureScreen of exactly that picture, so the "capture" is a copy of it.
// Dictionaries are made in process by the same code as kelvane-ocr mkdict.
// Tesseract, kept loaded, reads the same strip for comparison, and one plain
// pass over the strip's pixels shows how far a read is from memory speed.
//
// Prints Google Benchmark's table on stderr and the medians on stdout as
// "figure NAME VALUE UNIT".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/screen_kit.h"
#include "ocr/dictionary_writer.h"
#include "ocr/font_render.h"
#include "ocr/png_io.h"
#include "platform/picture_screen.h"
#include "text/gbk.h"

#ifdef KELVANE_WITH_TESSERACT
#include <tesseract/baseapi.h>
#endif

namespace {

using kelvane::ocr::Bgr;
using kelvane::ocr::BgrPicture;
using kelvane::ocr::FontRenderer;

constexpr int kPixelSize = 16;
const std::vector<std::string> kShopNames{"赤焰", "烈阳女皇", "雪狼", "铁骑统领", "紫霞仙子"};
const std::string kItemName = "暴风之剑";
// Tesseract's page segmentation mode: 6, one uniform block, reads these
// names best (3, automatic, misses a whole name).
constexpr int kTesseractPsm = 6;

std::u32string Chars(const std::string& utf8) {
    std::u32string out;
    kelvane::ocr::DecodeUtf8(utf8, out);
    return out;
}

// A dark, uneven background with card frames, everything but the names
// below the threshold or away from them.
BgrPicture ShopStrip(FontRenderer& font) {
    BgrPicture strip = BgrPicture::Filled(1101, 180, {});
    for (int y = 0; y < strip.height; ++y) {
        for (int x = 0; x < strip.width; ++x) {
            const int card = x / 220;
            const auto shade =
                static_cast<std::uint8_t>(20 + card * 6 + y / 8 + (x * 31 + y * 17) % 23);
            strip.Set(x, y,
                      {shade, static_cast<std::uint8_t>(shade + 8),
                       static_cast<std::uint8_t>(shade + 4)});
        }
    }
    for (int card = 0; card < 5; ++card) {
        const int left = card * 220 + 4;
        for (int x = left; x < left + 210; ++x) strip.Set(x, 6, {150, 150, 150});
        for (int y = 6; y < 175; ++y) strip.Set(left, y, {150, 150, 150});
        const std::u32string name = Chars(kShopNames[card]);
        const int x = left + (210 - font.LineWidth(name)) / 2;
        font.DrawLine(strip, x, 148, name, {230, 235, 240});
    }
    return strip;
}

BgrPicture RecipeRegion(FontRenderer& font) {
    BgrPicture region = BgrPicture::Filled(561, 371, {});
    for (int y = 0; y < region.height; ++y) {
        for (int x = 0; x < region.width; ++x) {
            const auto shade = static_cast<std::uint8_t>(30 + (x + 2 * y) % 60);
            region.Set(x, y, {shade, shade, static_cast<std::uint8_t>(shade + 10)});
        }
    }
    font.DrawLine(region, 200, 40, Chars(kItemName), {240, 240, 240});
    return region;
}

// The characters of the sample roster and items and the level texts, then
// GB2312 level-1 characters in code order up to `total`.
std::vector<std::string> RosterCharacters(const std::string& glyphsUtf8, std::size_t total,
                                          const std::vector<std::string>& level1) {
    std::vector<std::string> chars;
    for (char32_t c : Chars(glyphsUtf8)) {
        if (std::isspace(static_cast<int>(c < 128 ? c : 'x'))) continue;
        const std::string gbk = kelvane::text::Gbk(kelvane::ocr::EncodeUtf8(c));
        if (!gbk.empty() && std::find(chars.begin(), chars.end(), gbk) == chars.end())
            chars.push_back(gbk);
    }
    for (const std::string& c : level1) {
        if (chars.size() >= total) break;
        if (std::find(chars.begin(), chars.end(), c) == chars.end()) chars.push_back(c);
    }
    return chars;
}

std::vector<std::string> Gb2312Level1() {
    std::vector<std::string> chars;
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail > 0xF9) break;  // D7FA..D7FE are unassigned
            chars.push_back(std::string{static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    return chars;
}

std::string MakeDictionary(FontRenderer& font, const std::vector<std::string>& gbkChars,
                           int& entries) {
    std::string dictionary;
    entries = 0;
    for (const std::string& gbk : gbkChars) {
        std::u32string c;
        kelvane::ocr::GlyphCell cell;
        if (!kelvane::ocr::DecodeGbk(gbk, c) || c.size() != 1 || !font.RenderCell(c[0], cell))
            continue;
        const std::string line = kelvane::ocr::DictionaryLine(cell, gbk);
        if (line.empty()) continue;
        dictionary += line + "\r\n";
        ++entries;
    }
    return dictionary;
}

// One picture as the whole screen, and the engine reading it.
struct Reader {
    std::unique_ptr<kelvane::platform::PictureScreen> screen;
    kelvane::platform::Services services;
    std::unique_ptr<kelvane::engine::ScreenKit> kit;

    Reader(const BgrPicture& picture, const std::string& dictionaryText) {
        screen = std::make_unique<kelvane::platform::PictureScreen>(picture.width, picture.height,
                                                                    picture.pixels);
        services.screen = screen.get();
        kit = std::make_unique<kelvane::engine::ScreenKit>(services);
        kit->quiet = true;
        kelvane::engine::LoadDictionaryText(kit->slots[0], dictionaryText);
    }
    // A read as of a picture that changed since the last one: the kit hands
    // out its last reading again when the pixels are the same.
    std::string Read(const char* colour, std::vector<kelvane::engine::GlyphRecord>& glyphs) {
        kit->ForgetSeenPixels();
        return kit->RecognizeText(0, 0, 100000, 100000, colour, 0.95f, "", 0, &glyphs);
    }
};

class MedianCollector : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // CPU time of the reading thread, in each benchmark's unit (ms here): the
    // machine is shared, and wall time there measures the neighbours too.
    std::map<std::string, double> medians;
};

std::string Utf8Text(const std::string& gbk) {
    return kelvane::text::Utf8(gbk);
}

std::string WithoutWhitespace(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string fontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    std::string glyphsPath = std::string(KELVANE_SOURCE_DIR) + "/sample/glyphs.txt";
    int tesseractPsm = kTesseractPsm;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) {
            fontPath = argv[++i];
        } else if (std::strcmp(argv[i], "--tesseract-psm") == 0 && i + 1 < argc) {
            tesseractPsm = std::atoi(argv[++i]);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    std::string error;
    auto font = FontRenderer::Open(fontPath, kPixelSize, error);
    if (!font) {
        std::cerr << "engine_bench: " << error << '\n';
        return 2;
    }
    std::string glyphs;
    {
        FILE* f = std::fopen(glyphsPath.c_str(), "rb");
        if (f == nullptr) {
            std::cerr << "engine_bench: cannot read " << glyphsPath << '\n';
            return 2;
        }
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            glyphs.append(buffer, n);
        std::fclose(f);
    }

    const std::vector<std::string> level1 = Gb2312Level1();
    int rosterEntries = 0;
    int gb2312Entries = 0;
    const std::string rosterDictionary =
        MakeDictionary(*font, RosterCharacters(glyphs, 300, level1), rosterEntries);
    const std::string gb2312Dictionary = MakeDictionary(*font, level1, gb2312Entries);
    auto groups = [](const std::string& text) {
        return kelvane::engine::FindGroups(kelvane::engine::ParseDictionary(text)).size();
    };
    std::cerr << "engine_bench: roster dictionary " << rosterEntries << " glyphs in "
              << groups(rosterDictionary) << " outer sizes, GB2312 level 1 " << gb2312Entries
              << " glyphs in " << groups(gb2312Dictionary) << " outer sizes\n";

    // A hostile dictionary: 32,640 one-pixel glyphs, each of its own outer
    // size (1..255 x 1..128). Only the first 256 sizes are kept, and
    // windows smaller than 2 x 2 are never placed.
    std::string manySizes;
    for (int w = 1; w <= 255; ++w) {
        for (int h = 1; h <= 128; ++h) {
            manySizes += "8$x$0.0.1$" + std::to_string(w) + "." + std::to_string(h) + ".1.1\r\n";
        }
    }

    const BgrPicture strip = ShopStrip(*font);
    const BgrPicture region = RecipeRegion(*font);
    Reader rosterStrip(strip, rosterDictionary);
    Reader gb2312Strip(strip, gb2312Dictionary);
    Reader rosterRegion(region, rosterDictionary);
    Reader manySizesStrip(strip, manySizes);

    std::string expected;
    for (const std::string& name : kShopNames) expected += name;
    std::vector<kelvane::engine::GlyphRecord> records;
    const bool rosterCorrect = Utf8Text(rosterStrip.Read("#121", records)) == expected;
    const bool gb2312Correct = Utf8Text(gb2312Strip.Read("#121", records)) == expected;
    const bool regionCorrect = Utf8Text(rosterRegion.Read("#123", records)) == kItemName;
    if (const char* dump = std::getenv("KELVANE_BENCH_DUMP")) {
        std::string ignored;
        kelvane::ocr::WritePng(std::string(dump) + "/strip.png", strip, ignored);
        kelvane::ocr::WritePng(std::string(dump) + "/region.png", region, ignored);
        std::cerr << "engine_bench: roster read \"" << Utf8Text(rosterStrip.Read("#121", records))
                  << "\", GB2312 read \"" << Utf8Text(gb2312Strip.Read("#121", records)) << "\"\n";
    }

    auto recognize = [](benchmark::State& state, Reader* reader, const char* colour) {
        std::vector<kelvane::engine::GlyphRecord> out;
        for (auto _ : state) {
            std::string text = reader->Read(colour, out);
            benchmark::DoNotOptimize(text);
        }
    };
    benchmark::RegisterBenchmark("recognize_strip_roster", recognize, &rosterStrip, "#121")
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(10)
        ->ReportAggregatesOnly(true);
    // One pass over the strip's pixels, as the capture hands them to the
    // read: the least a read of the whole picture could take.
    benchmark::RegisterBenchmark("memory_pass_strip",
                                 [&](benchmark::State& state) {
                                     const std::size_t words = strip.pixels.size() / 8;
                                     for (auto _ : state) {
                                         std::uint64_t sum = 0;
                                         for (std::size_t k = 0; k < words; ++k) {
                                             std::uint64_t word;
                                             std::memcpy(&word, strip.pixels.data() + 8 * k, 8);
                                             sum += word;
                                         }
                                         benchmark::DoNotOptimize(sum);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(10)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("recognize_strip_gb2312", recognize, &gb2312Strip, "#121")
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(10)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("recognize_recipe_region", recognize, &rosterRegion, "#123")
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(10)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("recognize_strip_many_sizes", recognize, &manySizesStrip, "#121")
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);

    // Making the GB2312 dictionary's cells, as mkdict does.
    benchmark::RegisterBenchmark("render_gb2312_cells",
                                 [&](benchmark::State& state) {
                                     for (auto _ : state) {
                                         int entries = 0;
                                         std::string text = MakeDictionary(*font, level1, entries);
                                         benchmark::DoNotOptimize(text);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);

#ifdef KELVANE_WITH_TESSERACT
    tesseract::TessBaseAPI tesseractApi;
    const bool tesseractReady = tesseractApi.Init(nullptr, "chi_sim") == 0;
    std::vector<std::uint8_t> rgb(strip.pixels.size());
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = strip.pixels[i + 2];
        rgb[i + 1] = strip.pixels[i + 1];
        rgb[i + 2] = strip.pixels[i];
    }
    auto tesseractRead = [&]() {
        tesseractApi.SetImage(rgb.data(), strip.width, strip.height, 3, strip.width * 3);
        std::unique_ptr<char[]> text(tesseractApi.GetUTF8Text());
        return std::string(text ? text.get() : "");
    };
    std::string tesseractText;
    if (tesseractReady) {
        tesseractApi.SetPageSegMode(static_cast<tesseract::PageSegMode>(tesseractPsm));
        tesseractText = tesseractRead();
        benchmark::RegisterBenchmark("tesseract_strip",
                                     [&](benchmark::State& state) {
                                         for (auto _ : state) {
                                             std::string text = tesseractRead();
                                             benchmark::DoNotOptimize(text);
                                         }
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
    } else {
        std::cerr << "engine_bench: Tesseract could not load chi_sim\n";
    }
#endif

    MedianCollector reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto figure = [&](const std::string& name, double value, const char* unit) {
        std::cout << "figure " << name << ' ' << value << ' ' << unit << '\n';
    };
    auto median = [&](const std::string& name) {
        auto found = reporter.medians.find(name);
        return found == reporter.medians.end() ? -1.0 : found->second;
    };
    std::cout.setf(std::ios::fixed);
    std::cout.precision(4);
    figure("recognize_strip_roster_ms", median("recognize_strip_roster"), "ms");
    figure("memory_pass_strip_ms", median("memory_pass_strip"), "ms");
    figure("recognize_strip_memory_passes",
           median("recognize_strip_roster") / median("memory_pass_strip"), "x");
    figure("recognize_strip_gb2312_ms", median("recognize_strip_gb2312"), "ms");
    figure("recognize_recipe_region_ms", median("recognize_recipe_region"), "ms");
    figure("recognize_strip_many_sizes_ms", median("recognize_strip_many_sizes"), "ms");
    figure("render_gb2312_cells_ms", median("render_gb2312_cells"), "ms");
    figure("recognize_strip_text_correct", rosterCorrect && gb2312Correct && regionCorrect ? 1 : 0,
           "bool");
#ifdef KELVANE_WITH_TESSERACT
    if (tesseractReady) {
        const double tesseractMs = median("tesseract_strip");
        figure("tesseract_strip_ms", tesseractMs, "ms");
        figure("tesseract_ratio", tesseractMs / median("recognize_strip_roster"), "x");
        figure("tesseract_text_correct", WithoutWhitespace(tesseractText) == expected ? 1 : 0,
               "bool");
        std::cerr << "engine_bench: Tesseract read \"" << WithoutWhitespace(tesseractText)
                  << "\"\n";
    }
#endif
    return 0;
}
