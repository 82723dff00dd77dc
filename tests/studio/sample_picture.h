// The picture the studio tests learn from, drawn by Qt's painter as a game
// would draw it: anti-aliased gold text in WenQuanYi Zen Hei on a dark
// diagonal gradient, and a second, white line the sample must leave out.
#pragma once

#include <QApplication>
#include <QImage>
#include <QRect>
#include <string>

namespace kelvane::testing {

// The one QApplication of the test program, on the offscreen platform: the
// studio under test runs on the X display in a process of its own.
QApplication& OffscreenApplication();

struct SamplePicture {
    QImage image;
    std::string text;  // UTF-8
    // Around the gold text, a few pixels clear of it; the white line is outside.
    QRect textArea;
};

SamplePicture PaintSamplePicture();

}  // namespace kelvane::testing
