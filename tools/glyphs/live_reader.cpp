#include "live_reader.h"

#include "engine/recognition.h"
#include "picture_area.h"

namespace kelvane::studio {

std::string LiveReader::Read(const glyphs::GlyphBook& book, const engine::CaptureBuffer& picture,
                             const glyphs::Area& area, std::string_view colour, int invert) {
    engine::LoadDictionaryText(slot_, book.Text());
    engine::CaptureBuffer copy = glyphs::CopyArea(picture, area);
    return engine::RecognizePicture(slot_, copy, colour, kReadSimilarity, {}, invert, nullptr);
}

}  // namespace kelvane::studio
