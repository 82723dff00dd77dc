// Hand-made dictionaries and pictures for the engine's tests: glyphs are
// drawn as rows of '#' (set) and '.' (unset), turned into dictionary lines
// and painted white on black, so that "#128" reads them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/capture_buffer.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace kelvane::engine::testing {

using Rows = std::vector<std::string>;

inline int SetPixels(const Rows& rows) {
    int count = 0;
    for (const std::string& row : rows) {
        for (const char c : row) count += c == '#';
    }
    return count;
}

// The hexadecimal pixel field of a sequence of 0/1 pixels.
inline std::string HexField(const std::vector<int>& pixels) {
    std::string field;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        int value = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            value = value << 1 | (i + b < pixels.size() ? pixels[i + b] : 0);
        }
        field.push_back("0123456789ABCDEF"[value]);
    }
    return field;
}

// A long-form line: the bitmap sits `leftPad` columns into an outer window of
// outerWidth x outerHeight. `count` < 0 means the true number of set pixels.
inline std::string LongLine(const Rows& rows, const std::string& text, int leftPad = 0,
                            int outerWidth = -1, int outerHeight = -1, int count = -1) {
    const int w = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    const int h = static_cast<int>(rows.size());
    if (outerWidth < 0) outerWidth = w + leftPad;
    if (outerHeight < 0) outerHeight = h;
    std::vector<int> pixels;
    for (const std::string& row : rows) {
        for (const char c : row) pixels.push_back(c == '#' ? 1 : 0);
    }
    const int right = outerWidth - w - leftPad;
    return HexField(pixels) + "$" + text + "$" + std::to_string(leftPad) + "." +
           std::to_string(right) + "." + std::to_string(count < 0 ? SetPixels(rows) : count) + "$" +
           std::to_string(outerWidth) + "." + std::to_string(outerHeight) + "." +
           std::to_string(w) + "." + std::to_string(h);
}

inline std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A black picture.
inline CaptureBuffer BlackPicture(int width, int height) {
    CaptureBuffer picture;
    picture.Hold(std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3, 0), width,
                 height);
    return picture;
}

inline void SetPixel(CaptureBuffer& picture, int x, int y, std::uint8_t blue, std::uint8_t green,
                     std::uint8_t red) {
    std::uint8_t* p = picture.Pixel(x, y);
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

// Paints the '#' cells of `rows` white with their top-left cell at (x, y).
inline void Paint(CaptureBuffer& picture, int x, int y, const Rows& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c] == '#')
                SetPixel(picture, x + static_cast<int>(c), y + static_cast<int>(r), 255, 255, 255);
        }
    }
}

class RecordingMessages : public platform::MessageService {
  public:
    struct Box {
        std::string caption;
        std::string text;
    };
    void ShowInformation(const std::string& caption, const std::string& text) override {
        boxes.push_back({caption, text});
    }
    std::vector<Box> boxes;
};

// A clock that only moves when slept on.
class ManualClock : public platform::Clock {
  public:
    std::int64_t NowMs() override { return nowMs; }
    void SleepMs(int durationMs) override {
        sleeps.push_back(durationMs);
        nowMs += durationMs;
    }
    std::int64_t nowMs = 1000;
    std::vector<int> sleeps;
};

}  // namespace kelvane::engine::testing
