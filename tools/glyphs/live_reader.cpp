#include "live_reader.h"

#include "engine/recognition.h"
#include "picture_source.h"

namespace kelvane::studio {

std::string LiveReader::Read(const glyphs::GlyphBook& book, const engine::CaptureBuffer& picture,
                             const glyphs::Area& area, std::string_view colour, int invert) {
    engine::LoadDictionaryText(slot_, book.Text());
    engine::CaptureBuffer copy = CopyArea(picture, area);
    return engine::RecognizePicture(slot_, copy, colour, kReadSimilarity, {}, invert, nullptr);
}

}  // namespace kelvane::studio
