// Line-ups from outside, read, written back and put in their "|*" text
// form: every field that is kept must come back in its own place, byte for
// byte. The input is pieces cut at 0x1F: the first is a local file's text,
// the others are the 17 fields of a store row (missing ones are empty).
// Byte 0 picks what is done with them.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lineup/file_names.h"
#include "lineup/lineup.h"

using namespace kelvane::lineup;

namespace {

// The record's text form splits back into the very same fields.
void CheckTextForm(const LineupRecord& record) {
    if (LineupRecord::FromText(record.ToText()).fields != record.fields) std::abort();
}

// A record kept for the library survives its text form.
void CheckFitted(LineupRecord record) {
    if (!FitForTextForm(record)) return;
    LineupRecord again = record;
    if (!FitForTextForm(again) || again.fields != record.fields) std::abort();
    CheckTextForm(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find('\x1F', start);
        pieces.push_back(input.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    const std::string_view fileText = pieces[0];
    LineupRecord row;
    for (std::size_t i = 1; i < pieces.size() && i <= row.fields.size(); ++i) {
        row.fields[i - 1] = std::string(pieces[i]);
    }

    switch (data[0] % 4) {
        case 0:  // a store row
            CheckFitted(row);
            break;
        case 1: {  // any text form: no field of its split holds "|*"
            LineupRecord record = LineupRecord::FromText(input);
            if (!FitForTextForm(record)) std::abort();
            CheckTextForm(record);
            break;
        }
        case 2:  // a local file
            CheckFitted(ParseLocalLineup(row.Field(kName), fileText));
            break;
        default: {  // the add panel's values saved into the file, then read back
            std::array<std::string, 14> values;
            const auto& slots = AddPanelSlots();
            const std::array<int, 14> fieldOfSlot = {2,  3, 10, 11, 12, 13, 14,
                                                     15, 4, 5,  6,  7,  8,  9};
            for (std::size_t i = 0; i < slots.size(); ++i) values[i] = row.Field(fieldOfSlot[i]);
            std::string content(fileText);
            std::string message;
            if (!SetLocalLineupValues(content, values, message)) {
                if (message.empty() || content != fileText) std::abort();
                break;
            }
            std::string name = row.Field(kName);
            if (!NewFileName(name)) name = "x";
            LineupRecord read = ParseLocalLineup(name, content);
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (read.Field(fieldOfSlot[i]) != values[i]) std::abort();
            }
            // What was saved is shown as it was saved.
            const LineupRecord saved = read;
            if (!FitForTextForm(read) || read.fields != saved.fields) std::abort();
            CheckTextForm(read);
            break;
        }
    }
    return 0;
}
