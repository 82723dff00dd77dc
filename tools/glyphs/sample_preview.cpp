#include "sample_preview.h"

#include <QPainter>
#include <algorithm>

namespace kelvane::studio {

namespace {

constexpr int kMaxScale = 4;
constexpr int kWideLimit = 1600;
constexpr int kHighLimit = 400;
constexpr int kLabelStripHeight = 22;

// Neighbouring boxes alternate so that touching glyphs stay apart.
const QColor kBoxColours[] = {QColor(255, 70, 70), QColor(60, 200, 255)};

}  // namespace

int PreviewScale(int width, int height) {
    const int byWidth = kWideLimit / std::max(width, 1);
    const int byHeight = kHighLimit / std::max(height, 1);
    return std::clamp(std::min(byWidth, byHeight), 1, kMaxScale);
}

QImage RenderPreview(const std::vector<std::uint8_t>& mask, int width, int height,
                     const std::vector<glyphs::GlyphBox>& boxes, const QStringList& characters) {
    if (width <= 0 || height <= 0 ||
        mask.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {};
    }
    QImage binary(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(binary.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] =
                mask[static_cast<std::size_t>(y) * width + x] ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    const int scale = PreviewScale(width, height);
    const int strip = boxes.empty() ? 0 : kLabelStripHeight;
    QImage preview(width * scale, height * scale + strip, QImage::Format_RGB32);
    preview.fill(QColor(40, 40, 40));
    QPainter painter(&preview);
    painter.drawImage(QRect(0, 0, width * scale, height * scale), binary);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const glyphs::GlyphBox& box = boxes[i];
        const QColor colour = kBoxColours[i % std::size(kBoxColours)];
        const QRect outline(box.left * scale, box.top * scale, box.Width() * scale,
                            box.Height() * scale);
        // Just outside the glyph, so that it hides none of its pixels.
        painter.setPen(QPen(colour, 1));
        painter.drawRect(outline.adjusted(-1, -1, 0, 0));
        if (i < static_cast<std::size_t>(characters.size())) {
            const QRect label(outline.left(), height * scale, std::max(outline.width(), 12), strip);
            painter.drawText(label, Qt::AlignHCenter | Qt::AlignVCenter,
                             characters[static_cast<qsizetype>(i)]);
        }
    }
    return preview;
}

}  // namespace kelvane::studio
