#include "engine/text_search.h"

#include <string>

#include "text/gbk.h"

namespace kelvane::engine {

bool LocateName(std::string_view text, const std::vector<GlyphRecord>& glyphs,
                std::string_view names, NameMatch& match) {
    match = {};
    const std::vector<std::string> pieces = text::Split(names, "|");
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::size_t at = text::FindAtCharStart(text, pieces[i]);
        if (at == std::string_view::npos) continue;
        const std::string_view before = text.substr(0, at);
        // Rebuild the text before the match from whole records; a match
        // that starts inside a record cannot be rebuilt.
        std::string joined;
        std::size_t j = 0;
        while (joined != before && j < glyphs.size() && joined.size() <= before.size()) {
            joined += glyphs[j].text;
            ++j;
        }
        if (joined != before || j >= glyphs.size()) continue;
        match.x = glyphs[j].left;
        match.y = glyphs[j].top;
        match.index = static_cast<int>(i) + 1;
        return true;
    }
    return false;
}

}  // namespace kelvane::engine
