// The studio's pictures as Qt shows them, and the rectangles it cuts from
// them. The pictures themselves come from where kelvane-ocr takes them
// (ocr/picture_source.h): PNG files, alpha onto black, and the live screen
// through the platform layer as the overlay sees it, so a rectangle learned
// here is the rectangle the engine reads there.
#pragma once

#include <QImage>
#include <optional>
#include <string>

#include "engine/capture_buffer.h"
#include "glyphs/learning.h"

namespace kelvane::studio {

// The picture as Qt shows it (a deep copy).
QImage ToImage(const engine::CaptureBuffer& picture);

// `area` with its corners in order and clipped to the picture; nothing when
// no pixel of it lies inside.
std::optional<glyphs::Area> ClipArea(const engine::CaptureBuffer& picture, glyphs::Area area);

}  // namespace kelvane::studio
