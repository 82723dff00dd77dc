#include "picture_area.h"

#include <algorithm>
#include <utility>

namespace kelvane::studio {

QImage ToImage(const engine::CaptureBuffer& picture) {
    if (picture.Empty()) return {};
    return QImage(picture.pixels.data(), picture.width, picture.height, picture.width * 3,
                  QImage::Format_BGR888)
        .copy();
}

std::optional<glyphs::Area> ClipArea(const engine::CaptureBuffer& picture, glyphs::Area area) {
    if (area.x1 > area.x2) std::swap(area.x1, area.x2);
    if (area.y1 > area.y2) std::swap(area.y1, area.y2);
    area.x1 = std::max(area.x1, 0);
    area.y1 = std::max(area.y1, 0);
    area.x2 = std::min(area.x2, picture.width - 1);
    area.y2 = std::min(area.y2, picture.height - 1);
    if (area.x1 > area.x2 || area.y1 > area.y2) return std::nullopt;
    return area;
}

}  // namespace kelvane::studio
