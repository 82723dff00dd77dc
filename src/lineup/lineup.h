// The line-up library: line-up records and their "|*" text form, the shared
// line-ups of the store and the local ones of lib/*.ini, saving a local
// line-up, and what the windows show for a chosen line-up or a chooser.
//
// No toolkit types: the app applies the data returned here to its controls.
// Every text is GBK (names, captions, values, messages); control names are the
// form's object names in UTF-8, as Qt holds them. Nothing here throws or
// reports an error code: a failed read gives empty text or an empty list, a
// failed save gives a message to show.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::store {
class ResultSet;
}

namespace kelvane::lineup {

// ---------------------------------------------------------------------------
// LineupRecord and its text form

inline constexpr int kFieldCount = 17;
inline constexpr std::string_view kFieldSeparator = "|*";

// Field numbers, 1-based as line-ups are addressed everywhere.
enum FieldNumber : int {
    kNoField = 0,
    kName = 1,
    kMainCarry = 2,
    kSecondCarry = 3,
    kMainCarryItem1 = 4,    // .. kMainCarryItem1 + 2
    kSecondCarryItem1 = 7,  // .. kSecondCarryItem1 + 2
    kPendant1 = 10,         // .. kPendant1 + 5
    kLikes = 16,
    kContributor = 17,
};

struct LineupRecord {
    std::array<std::string, kFieldCount> fields;  // fields[0] is field 1

    // Field `number` (1..17); empty text for a number out of range.
    const std::string& Field(int number) const;
    void SetField(int number, std::string value);

    // The 17 fields joined by "|*".
    std::string ToText() const;
    // Splits at "|*" (GBK-aware); fields the text does not reach are empty.
    static LineupRecord FromText(std::string_view text);
};

// The raw split of a text form: empty pieces kept in place, an empty last
// piece dropped (a text ending in "|*" gives 16 fields).
std::vector<std::string> SplitFields(std::string_view text);

// Readies a record read from outside (a store row, a local file) for its
// text form, so that the form splits back into the same 17 fields: a value
// that ends in an incomplete double-byte character (a lead byte with nothing
// after it) loses that byte. False when a value holds "|*" at a character
// start: no text form can keep it apart from its neighbours, and the record
// must not be shown.
bool FitForTextForm(LineupRecord& record);

// ---------------------------------------------------------------------------
// The library: shared line-ups first, then local files

// Entry i of one list belongs to entry i of the other; both keep their order.
// A line-up that cannot be shown as it is (a value holding "|*", a local
// file that is no regular file or is too large) is left out, counted in
// `skipped` and named in one line on standard error.
struct LineupLibrary {
    std::vector<std::string> lineupTexts;  // LineupTexts
    std::vector<std::string> lineupNames;  // LineupNames
    int skipped = 0;
};

// The source of the shared line-ups: the result of the store's line-up
// statement, already run on a GBK connection. No result when the store cannot
// be reached. See lineup/store_lineups.h for the one over RemoteStore.
class LineupServer {
  public:
    virtual ~LineupServer() = default;
    virtual store::ResultSet SelectLineups() = 0;
};

// One record per row of a line-up result, columns by name (阵容名称, 主C, ..
// 投稿人); a missing column or a NULL reads as empty text.
std::vector<LineupRecord> ReadServerLineups(store::ResultSet& result);

// A local line-up file: section "本地阵容", 14 keys, each value up to 10239
// bytes; the name is the file name less its last four characters; likes and
// contributor are "-". A missing file or section gives empty values, and so
// does anything but a regular file of up to kMaxLocalFileBytes. A file
// written in UTF-8 (its section in UTF-8, no GBK one) is read as UTF-8.
LineupRecord ReadLocalLineup(const std::filesystem::path& file);
// The same from the file's text; `name` is the line-up's name (GBK).
LineupRecord ParseLocalLineup(std::string name, std::string_view content);

// Local line-up files larger than this are not read.
inline constexpr std::size_t kMaxLocalFileBytes = 64 * 1024;

// Server rows in the store's order, then run directory + "/lib/*.ini" in the
// file system's order. A same name from both places appears twice.
LineupLibrary LoadLineupLibrary(LineupServer& server, const std::filesystem::path& runDirectory);
// The local half alone (no store).
void AppendLocalLineups(const std::filesystem::path& runDirectory, LineupLibrary& library);

// ---------------------------------------------------------------------------
// Pictures and choosers

enum class PictureFolder { kNone = 0, kHero, kEquipment };

// run directory + "/hero/" or "/equipment/" + name + ".png", the file name in
// UTF-8; when no file has that name but one differs from it only in the case
// of ASCII letters (x.PNG), that one. Empty path for an empty name, a name
// that would leave the folder or one that has no UTF-8 form.
std::filesystem::path PicturePath(const std::filesystem::path& runDirectory, PictureFolder folder,
                                  std::string_view name);
// The bytes of that file; empty when there is none.
std::string PictureBytes(const std::filesystem::path& runDirectory, PictureFolder folder,
                         std::string_view name);

// Base names (GBK, less ".png") of the folder's *.png files, in the file
// system's order: the items of the champion check list and the combo boxes.
std::vector<std::string> ListPictureNames(const std::filesystem::path& runDirectory,
                                          PictureFolder folder);

// ---------------------------------------------------------------------------
// Showing a chosen line-up on 图片框_阵容推荐

struct DisplaySlot {
    int field;  // 2..15
    PictureFolder folder;
    std::string_view pictureBox;  // e.g. "图片框_主C"
    std::string_view label;       // e.g. "透明标签_主C"
};
// The 14 slots in field order.
const std::array<DisplaySlot, 14>& DisplaySlots();

struct SlotContent {
    const DisplaySlot* slot;
    std::string caption;                // the field's value; the label's text
    std::filesystem::path picturePath;  // empty: clear the picture box
    std::string pictureBytes;           // the file's bytes; empty with an empty path
};
// What to show for a line-up's text form, slot by slot in field order.
std::vector<SlotContent> ShowLineup(std::string_view lineupText,
                                    const std::filesystem::path& runDirectory);

// ---------------------------------------------------------------------------
// The add panel 外形框_本地阵容

struct AddPanelSlot {
    std::string_view comboBox;    // e.g. "组合框_主C"
    std::string_view iniKey;      // e.g. "主C" (UTF-8; written as GBK)
    PictureFolder folder;         // what the combo box lists
    std::string_view pictureBox;  // its preview, e.g. "图片框_主c7"
};
// The 14 combo boxes in the order their values are saved: 主C, 副C, 挂件1号
// .. 挂件6号, 主C1 .. 主C3, 副C1 .. 副C3.
const std::array<AddPanelSlot, 14>& AddPanelSlots();

struct SaveOutcome {
    bool saved = false;
    std::string message;  // GBK, for the message box "信息："
};

// Writes lib/NAME.ini (section "本地阵容"; other keys and sections of an
// existing file stay), making lib/ when it is missing. `values` follow
// AddPanelSlots(); an empty text is written for a chooser with no selection.
// An empty name, a name that would leave lib/ or that the file system cannot
// hold, a value that is not GBK, holds "|*" or is longer than a file's value
// may be, a file that would be too large to read back, a read-only file, a
// FIFO or device where the file would be, a link that leads out of lib/ and
// a failed write are all refused with a message; then nothing is written
// and an existing file (or a link's target) stays as it was.
SaveOutcome SaveLocalLineup(const std::filesystem::path& runDirectory, std::string_view name,
                            const std::array<std::string, 14>& values);

// The change SaveLocalLineup makes, on the file's text held in memory
// (empty for a new file): every value is set in section "本地阵容" so that
// ParseLocalLineup gives it back byte for byte (a value with blanks or
// quotes at its ends is written in quotes). False, with `content` unchanged
// and the message to show, for the values SaveLocalLineup refuses and for a
// result larger than kMaxLocalFileBytes.
bool SetLocalLineupValues(std::string& content, const std::array<std::string, 14>& values,
                          std::string& message);

}  // namespace kelvane::lineup
