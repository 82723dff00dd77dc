#include "label/text_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/colour.h"

namespace kelvane::label {

namespace {

struct Box {
    int x1;
    int y1;
    int x2;
    int y2;
    int Height() const { return y2 - y1 + 1; }
};

// The tight boxes of 8-connected foreground groups of a mask.
std::vector<Box> ForegroundGroups(const std::vector<std::uint8_t>& mask, int width, int height) {
    std::vector<Box> groups;
    std::vector<std::uint8_t> seen(mask.size(), 0);
    std::vector<int> stack;
    for (int start = 0; start < width * height; ++start) {
        if (!mask[start] || seen[start]) continue;
        Box box{start % width, start / width, start % width, start / width};
        seen[start] = 1;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % width;
            const int y = at / width;
            box.x1 = std::min(box.x1, x);
            box.x2 = std::max(box.x2, x);
            box.y1 = std::min(box.y1, y);
            box.y2 = std::max(box.y2, y);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const int next = ny * width + nx;
                    if (mask[next] && !seen[next]) {
                        seen[next] = 1;
                        stack.push_back(next);
                    }
                }
            }
        }
        groups.push_back(box);
    }
    return groups;
}

// Two groups belong to one line when they overlap vertically and the gap
// between them is under kMaxGapRatio heights of the higher one. (The height
// of the line they would make grows with how far apart they stand
// vertically, and would join a name to the level beside it.)
bool OnOneLine(const Box& a, const Box& b) {
    if (a.y2 < b.y1 || b.y2 < a.y1) return false;
    const int gap = std::max(a.x1, b.x1) - std::min(a.x2, b.x2) - 1;
    return gap < kMaxGapRatio * std::max(a.Height(), b.Height());
}

void MergeLines(std::vector<Box>& boxes) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                if (!OnOneLine(boxes[i], boxes[j])) continue;
                boxes[i] = {std::min(boxes[i].x1, boxes[j].x1), std::min(boxes[i].y1, boxes[j].y1),
                            std::max(boxes[i].x2, boxes[j].x2), std::max(boxes[i].y2, boxes[j].y2)};
                boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                --j;
            }
        }
    }
}

}  // namespace

int TextLine::Characters() const {
    return std::max(1, static_cast<int>(std::lround(WidthInHeights())));
}

std::vector<TextLine> FindTextLines(const engine::CaptureBuffer& picture, const glyphs::Area& area,
                                    std::string_view colour) {
    const glyphs::Area clipped{std::max(area.x1, 0), std::max(area.y1, 0),
                               std::min(area.x2, picture.width - 1),
                               std::min(area.y2, picture.height - 1)};
    if (picture.Empty() || clipped.x1 > clipped.x2 || clipped.y1 > clipped.y2) return {};
    engine::CaptureBuffer part = glyphs::CopyArea(picture, clipped);
    const engine::ForegroundMask mask = engine::Binarize(part, colour, 0);
    if (mask.size() != static_cast<std::size_t>(part.width) * part.height) return {};

    std::vector<Box> boxes = ForegroundGroups(mask, part.width, part.height);
    MergeLines(boxes);
    std::vector<TextLine> lines;
    for (const Box& box : boxes) {
        const int height = box.Height();
        const int width = box.x2 - box.x1 + 1;
        if (height < kMinLineHeight || height > kMaxLineHeight) continue;
        if (width < kMinLineWidthRatio * height) continue;
        lines.push_back(
            {{box.x1 + clipped.x1, box.y1 + clipped.y1, box.x2 + clipped.x1, box.y2 + clipped.y1}});
    }
    std::sort(lines.begin(), lines.end(), [](const TextLine& a, const TextLine& b) {
        return a.box.x1 != b.box.x1 ? a.box.x1 < b.box.x1 : a.box.y1 < b.box.y1;
    });
    return lines;
}

}  // namespace kelvane::label
