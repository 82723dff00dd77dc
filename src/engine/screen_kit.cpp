#include "engine/screen_kit.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>

#include "engine/text_search.h"
#include "platform/files.h"
#include "platform/program.h"
#include "text/gbk.h"

namespace kelvane::engine {
namespace {

constexpr int kSearchPauseMinMs = 60;
constexpr int kSearchPauseMaxMs = 80;

// The program's file name, shown as the caption of the engine's boxes.
std::string ProgramName() {
    const std::string name = platform::ProgramFileName();
    if (name.empty()) return "kelvane";
    std::string gbk;
    return text::Utf8ToGbk(name, gbk) ? gbk : name;
}

// A GBK path as the file system names it (by way of UTF-8), with slashes.
std::optional<std::filesystem::path> LocalPath(const std::string& gbkPath) {
    std::string utf8;
    if (gbkPath.empty() || !text::GbkToUtf8(gbkPath, utf8)) return std::nullopt;
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return platform::PathFromUtf8(utf8);
}

// The bytes of a regular file of up to kMaxDictionaryFileBytes, or nothing
// (`tooLarge` set for a larger one). Nothing else is opened: a FIFO or a
// device would block or never end.
std::optional<std::string> ReadRegularFile(const std::string& gbkPath, bool& tooLarge) {
    const std::optional<std::filesystem::path> path = LocalPath(gbkPath);
    if (!path) return std::nullopt;
    std::string bytes;
    std::error_code error;
    const platform::FileRead read =
        platform::ReadRegularFile(*path, kMaxDictionaryFileBytes, bytes, error);
    if (read == platform::FileRead::kTooLarge) tooLarge = true;
    if (read != platform::FileRead::kRead) return std::nullopt;
    return bytes;
}

// One line on standard error, for what is not worth a message box.
void Note(const std::string& gbkPath, std::string_view what) {
    std::string name = platform::ProgramFileName();
    if (name.empty()) name = "kelvane";
    // The "path" may be the dictionary text itself.
    std::string path;
    if (gbkPath.size() > 260 || gbkPath.find_first_of("\r\n") != std::string::npos ||
        !text::GbkToUtf8(gbkPath, path)) {
        path = "(given as text)";
    }
    std::fprintf(stderr, "%s: dictionary %s %.*s\n", name.c_str(), path.c_str(),
                 static_cast<int>(what.size()), what.data());
}

int RandomBetween(int low, int high) {
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(low, high)(generator);
}

std::string CaptureFailureSentence(int code) {
    switch (code) {
        case kCaptureNoWindow:
            return text::Gbk("窗口不存在");
        case kCaptureMinimized:
            return text::Gbk("窗口已最小化");
        case kCaptureEmptyRectangle:
            return text::Gbk("截图区域为空");
        case kCaptureReadFailed:
            return text::Gbk("读取屏幕像素失败");
        case kCaptureUnavailable:
            return text::Gbk("截图模块未加载");
        default:
            return text::Gbk("未知错误") + std::to_string(code);
    }
}

}  // namespace

ScreenKit::ScreenKit(const platform::Services& services) : services_(services) {}

int ScreenKit::SetDictionary(int slot, const std::string& path, const std::string& password) {
    if (slot < 0 || slot >= kDictionarySlots) {
        ReportDictionaryFailure(text::Gbk("字库序号超出范围(0-9)：") + std::to_string(slot));
        return 0;
    }
    currentDictionary = slot;
    bool tooLarge = false;
    std::optional<std::string> content = ReadRegularFile(path, tooLarge);
    if (!content && !tooLarge && !resourceDir.empty()) {
        content = ReadRegularFile(resourceDir + path, tooLarge);
    }
    if (tooLarge) {
        if (!quiet) {
            Note(path, "is larger than " + std::to_string(kMaxDictionaryFileBytes >> 20) +
                           " MiB; it is not read");
        }
        return 0;
    }
    if (!content) content = path;
    if (content->starts_with(kCipherMarker)) content = DecipherDictionary(*content, password);
    if (content->size() < 5) {
        ReportDictionaryFailure(text::Gbk("字库内容无效或过短"));
        return 0;
    }
    const std::size_t end = content->find('\0');
    DictionarySlot& loaded = slots[static_cast<std::size_t>(slot)];
    LoadDictionaryText(loaded, std::string_view(*content).substr(0, end));
    if (!quiet) {
        // No box, as for a missing file or a wrong password: one line only.
        bool empty = false;
        int over = 0;
        {
            std::lock_guard lock(loaded.entriesMutex);
            empty = loaded.entries->empty();
            over = loaded.linesOverSizeLimit;
        }
        if (empty) {
            Note(path, "gives no glyph (missing, not a dictionary, or a wrong password)");
        } else if (over > 0) {
            Note(path, "has glyphs of more than " + std::to_string(kMaxGlyphSizes) + " sizes; " +
                           std::to_string(over) + " lines of further sizes are skipped");
        }
    }
    return 1;
}

bool ScreenKit::CaptureRegion(int& x1, int& y1, int& x2, int& y2) {
    picture.Release();
    const int code = GrabWindowPicture(boundWindow, x1, y1, x2, y2, picture);
    if (code != kCaptureOk) {
        picture.Release();
        ReportCaptureFailure(code);
        return false;
    }
    return true;
}

template <typename Copy>
int ScreenKit::LocateAndCopy(platform::WindowHandle window, int& x1, int& y1, int& x2, int& y2,
                             Copy&& copy) {
    constexpr int kTries = 3;
    const int askedX1 = x1;
    const int askedY1 = y1;
    const int askedX2 = x2;
    const int askedY2 = y2;
    for (int tries = 1;; ++tries) {
        const std::uint64_t heard =
            services_.screen != nullptr ? services_.screen->WindowChangesHeard() : 0;
        x1 = askedX1;
        y1 = askedY1;
        x2 = askedX2;
        y2 = askedY2;
        platform::Point origin;
        platform::Size size;
        const int located = LocateRegion(window, x1, y1, x2, y2, origin, size);
        if (located != kCaptureOk) return located;
        const int copied = copy(origin, size);
        if (copied != kCaptureOk || tries == kTries ||
            services_.screen->WindowChangesHeard() == heard) {
            return copied;
        }
    }
}

int ScreenKit::GrabWindowPicture(platform::WindowHandle window, int& x1, int& y1, int& x2, int& y2,
                                 CaptureBuffer& out) {
    out.Release();
    std::vector<std::uint8_t> bgr;
    const int code =
        LocateAndCopy(window, x1, y1, x2, y2, [&](platform::Point origin, platform::Size size) {
            if (!services_.screen->CopyScreen(origin, size, bgr) ||
                bgr.size() != static_cast<std::size_t>(size.width) * size.height * 3) {
                return static_cast<int>(kCaptureReadFailed);
            }
            out.Hold(std::move(bgr), size.width, size.height);
            return static_cast<int>(kCaptureOk);
        });
    if (code != kCaptureOk) out.Release();
    return code;
}

int ScreenKit::LocateRegion(platform::WindowHandle window, int& x1, int& y1, int& x2, int& y2,
                            platform::Point& origin, platform::Size& size) {
    platform::Screen* screen = services_.screen;
    if (screen == nullptr) return kCaptureUnavailable;
    if (window == platform::kNoWindow || window == platform::kDesktopWindow) {
        window = screen->DesktopWindow();
    }
    if (!screen->WindowExists(window)) return kCaptureNoWindow;

    const platform::Size client = screen->ClientSize(window);
    if (x1 < 0 || x1 >= client.width) x1 = 0;
    if (y1 < 0 || y1 >= client.height) y1 = 0;
    if (x2 < x1 || x2 >= client.width) x2 = client.width - 1;
    if (y2 < y1 || y2 >= client.height) y2 = client.height - 1;

    if (screen->IsMinimized(screen->TopLevelAncestor(window))) return kCaptureMinimized;

    platform::Point first = screen->ClientToScreen(window, {x1, y1});
    if (first.x < 0 || first.y < 0) {
        if (first.x < 0) x1 -= first.x;
        if (first.y < 0) y1 -= first.y;
        first = screen->ClientToScreen(window, {x1, y1});
    }
    const platform::Size desktop = screen->PrimaryScreenSize();
    platform::Point last = screen->ClientToScreen(window, {x2, y2});
    if (last.x >= desktop.width || last.y >= desktop.height) {
        if (last.x >= desktop.width) x2 -= last.x - (desktop.width - 1);
        if (last.y >= desktop.height) y2 -= last.y - (desktop.height - 1);
        last = screen->ClientToScreen(window, {x2, y2});
    }
    const std::int64_t width = static_cast<std::int64_t>(last.x) - first.x + 1;
    const std::int64_t height = static_cast<std::int64_t>(last.y) - first.y + 1;
    if (width <= 0 || height <= 0) return kCaptureEmptyRectangle;
    origin = first;
    size = {static_cast<int>(width), static_cast<int>(height)};
    return kCaptureOk;
}

std::string ScreenKit::RecognizeText(int x1, int y1, int x2, int y2, const std::string& colour,
                                     float similarity, const std::string& separator, int invert,
                                     std::vector<GlyphRecord>* glyphs) {
    const bool slotInRange = currentDictionary >= 0 && currentDictionary < kDictionarySlots;
    if (autoRelease && slotInRange) {
        const KeptReading* reading =
            ReadPlace(x1, y1, x2, y2, colour, similarity, separator, invert);
        if (reading == nullptr) return {};
        // Records are handed out whenever glyphs were placed, also when
        // their texts are all empty.
        if (glyphs != nullptr && !reading->glyphs.empty()) *glyphs = reading->glyphs;
        return reading->text;
    }
    auto finish = [this](std::string text) {
        if (autoRelease) ReleasePicture();
        return text;
    };
    if (!CaptureRegion(x1, y1, x2, y2)) return finish({});
    if (!slotInRange) return finish({});
    std::vector<GlyphRecord> records;
    std::string text = RecognizeHeld(x1, y1, colour, similarity, separator, invert, records);
    if (glyphs != nullptr && !records.empty()) *glyphs = std::move(records);
    return finish(std::move(text));
}

const KeptReading* ScreenKit::ReadPlace(int x1, int y1, int x2, int y2, const std::string& colour,
                                        float similarity, const std::string& separator,
                                        int invert) {
    picture.Release();
    DictionarySlot& slot = slots[static_cast<std::size_t>(currentDictionary)];
    std::shared_ptr<const GlyphList> entries;
    {
        std::lock_guard lock(slot.entriesMutex);
        entries = slot.entries;
    }
    KeptReading* reading = nullptr;
    platform::Screen::Copy copy = platform::Screen::Copy::kFailed;
    platform::Size copied;
    const int code = LocateAndCopy(
        boundWindow, x1, y1, x2, y2, [&](platform::Point origin, platform::Size size) {
            // Pixels copied while the window moved are not kept as seen.
            if (reading != nullptr && copy == platform::Screen::Copy::kCopied) {
                reading->seen.clear();
            }
            reading = &readings_.For({boundWindow, x1, y1, origin, size, colour, similarity,
                                      separator, invert, currentDictionary, entries});
            copy = services_.screen->CopyScreenIfChanged(origin, size, reading->seen, reading->bgr);
            copied = size;
            if (copy == platform::Screen::Copy::kFailed ||
                (copy == platform::Screen::Copy::kCopied &&
                 reading->bgr.size() != static_cast<std::size_t>(size.width) * size.height * 3)) {
                reading->seen.clear();
                return static_cast<int>(kCaptureReadFailed);
            }
            return static_cast<int>(kCaptureOk);
        });
    if (code != kCaptureOk) {
        ReportCaptureFailure(code);
        return nullptr;
    }
    if (copy == platform::Screen::Copy::kUnchanged) return reading;
    picture.Hold(std::move(reading->bgr), copied.width, copied.height);
    reading->glyphs.clear();
    reading->text = RecognizeHeld(x1, y1, colour, similarity, separator, invert, reading->glyphs);
    // The buffer goes back to the place for its next change.
    reading->bgr.swap(picture.pixels);
    picture.Release();
    return reading;
}

std::string ScreenKit::RecognizeHeld(int x1, int y1, const std::string& colour, float similarity,
                                     const std::string& separator, int invert,
                                     std::vector<GlyphRecord>& records) {
    ++picturesRecognised;
    std::string text = RecognizePicture(slots[static_cast<std::size_t>(currentDictionary)], picture,
                                        colour, similarity, separator, invert, &records,
                                        autoRelease ? PictureAfter::kDropped : PictureAfter::kKept);
    for (GlyphRecord& record : records) {
        record.left += x1;
        record.right += x1;
        record.top += y1;
        record.bottom += y1;
    }
    return text;
}

bool ScreenKit::FindText(int x1, int y1, int x2, int y2, const std::string& names,
                         const std::string& colour, float similarity, int& x, int& y, int& index,
                         const FindTextOptions& options) {
    platform::Clock& clock =
        services_.clock != nullptr ? *services_.clock : platform::SystemClock();
    const std::int64_t startMs = clock.NowMs();
    x = -1;
    y = -1;
    index = -1;
    for (;;) {
        std::vector<GlyphRecord> glyphs;
        const std::string text =
            RecognizeText(x1, y1, x2, y2, colour, similarity, {}, options.invert, &glyphs);
        NameMatch match;
        if (LocateName(text, glyphs, names, match)) {
            x = match.x;
            y = match.y;
            index = match.index;
            if (options.click) {
                clock.SleepMs(options.pauseMs);
                MoveAndClick(x + options.dx, y + options.dy);
            }
            if (autoRelease) ReleasePicture();
            return true;
        }
        if (options.timeoutMs == 0 || clock.NowMs() - startMs >= options.timeoutMs) break;
        clock.SleepMs(RandomBetween(kSearchPauseMinMs, kSearchPauseMaxMs));
    }
    x = -1;
    y = -1;
    index = -1;
    if (autoRelease) ReleasePicture();
    return false;
}

void ScreenKit::ReportCaptureFailure(int code) {
    if (quiet || services_.messages == nullptr) return;
    const std::string textGbk = text::Gbk("截图失败：") + CaptureFailureSentence(code) + "\n" +
                                text::Gbk("绑定窗口句柄：") + std::to_string(boundWindow);
    services_.messages->ShowInformation(ProgramName(), textGbk);
}

void ScreenKit::ReportDictionaryFailure(const std::string& sentence) {
    if (quiet || services_.messages == nullptr) return;
    services_.messages->ShowInformation(ProgramName(), sentence);
}

}  // namespace kelvane::engine
