#include "lineup/lineup.h"

#include "text/gbk.h"

namespace kelvane::lineup {

const std::string& LineupRecord::Field(int number) const {
    static const std::string kEmpty;
    if (number < 1 || number > kFieldCount) return kEmpty;
    return fields[static_cast<std::size_t>(number - 1)];
}

void LineupRecord::SetField(int number, std::string value) {
    if (number < 1 || number > kFieldCount) return;
    fields[static_cast<std::size_t>(number - 1)] = std::move(value);
}

std::string LineupRecord::ToText() const {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text += kFieldSeparator;
        text += fields[i];
    }
    return text;
}

LineupRecord LineupRecord::FromText(std::string_view text) {
    LineupRecord record;
    std::vector<std::string> pieces = SplitFields(text);
    for (std::size_t i = 0; i < pieces.size() && i < record.fields.size(); ++i) {
        record.fields[i] = std::move(pieces[i]);
    }
    return record;
}

std::vector<std::string> SplitFields(std::string_view text) {
    return text::Split(text, kFieldSeparator);
}

bool FitForTextForm(LineupRecord& record) {
    for (std::string& value : record.fields) {
        std::size_t last = 0;
        for (std::size_t pos = 0; pos < value.size(); pos += text::CharLength(value, pos)) {
            last = pos;
        }
        // A lead byte left alone at the end would take the "|" after it.
        if (!value.empty() && last == value.size() - 1 &&
            text::IsLeadByte(static_cast<unsigned char>(value.back()))) {
            value.pop_back();
        }
    }
    for (const std::string& value : record.fields) {
        if (text::FindAtCharStart(value, kFieldSeparator) != std::string::npos) return false;
    }
    return true;
}

}  // namespace kelvane::lineup
