// Pictures of game text drawn by Qt's painter, not by the project's own
// glyph renderer: anti-aliased, coloured, with a drop shadow, on plates of
// varying brightness, in another font (WenQuanYi Zen Hei) than the practice
// shop's. The learner and the engine are tested on these, the way a game's
// screen would show text.
#pragma once

#include <QFont>
#include <QImage>
#include <string>
#include <vector>

#include "engine/capture_buffer.h"

namespace kelvane::testing {

inline constexpr const char* kPaintFont = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

struct PaintedText {
    std::string utf8;
    int x = 0;                // left of the first character's advance
    int top = 0;              // top of the line box
    unsigned rgb = 0xF0C060;  // gold
    bool shadow = true;
    double phase = 0;  // a fraction of a pixel added to x
    // Hinted only vertically, so that Qt places each glyph at its
    // fractional horizontal position (a quarter pixel's precision) and a
    // character takes a shape per phase, as web engines, natural-mode
    // system text and scaled game interfaces draw it.
    bool subPixel = false;
};

class PaintedPicture {
  public:
    // A picture of `width` x `height` filled with a dark vertical gradient.
    PaintedPicture(int width, int height);

    // A plate: a vertical gradient from `topGrey` to `bottomGrey` (bluish greys).
    void Plate(int x1, int y1, int x2, int y2, int topGrey, int bottomGrey);
    // Draws a line at `pixelSize` pixels, `spacing` pixels added between
    // characters (negative: they touch). Returns, for each character, the
    // left and right x of its advance as Qt laid it out.
    std::vector<std::pair<int, int>> Text(const PaintedText& text, int pixelSize = 16,
                                          int spacing = 0);

    engine::CaptureBuffer Capture() const;
    // Written by Qt's own PNG writer.
    void Save(const std::string& path) const;
    const QImage& Image() const { return image_; }

  private:
    QImage image_;
};

// The Qt application of a test program (offscreen platform), made on first
// use unless the program has one already.
void EnsureGuiApplication();

// The test font (kPaintFont) at `pixelSize` pixels, anti-aliased.
QFont PaintFont(int pixelSize);

}  // namespace kelvane::testing
