// Where the studio's pictures come from, and the rectangles it cuts from
// them. PNG files are read as kelvane-ocr reads them (alpha onto black), and
// the live screen is copied through the platform layer as the overlay sees
// it, so a rectangle learned here is the rectangle the engine reads there.
#pragma once

#include <QImage>
#include <memory>
#include <optional>
#include <string>

#include "engine/capture_buffer.h"
#include "glyphs/learning.h"
#include "platform/native.h"

namespace kelvane::studio {

// False, with a one-line reason, when `pathUtf8` is no PNG that can be read.
bool ReadPicture(const std::string& pathUtf8, engine::CaptureBuffer& picture, std::string& error);

// The whole desktop, copied on demand. The platform is opened on first use
// and kept, as the overlay keeps its one connection.
class ScreenGrabber {
  public:
    bool Grab(engine::CaptureBuffer& picture, std::string& error);

  private:
    std::unique_ptr<platform::NativePlatform> platform_;
};

// The picture as Qt shows it (a deep copy).
QImage ToImage(const engine::CaptureBuffer& picture);

// `area` with its corners in order and clipped to the picture; nothing when
// no pixel of it lies inside.
std::optional<glyphs::Area> ClipArea(const engine::CaptureBuffer& picture, glyphs::Area area);

// A copy of an area that ClipArea returned.
engine::CaptureBuffer CopyArea(const engine::CaptureBuffer& picture, const glyphs::Area& area);

}  // namespace kelvane::studio
