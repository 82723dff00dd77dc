#include <system_error>

#include "lineup/file_names.h"
#include "lineup/lineup.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "text/gbk.h"

namespace kelvane::lineup {

namespace {

constexpr std::string_view kSavedMessage = "写入本地配置成功，重启助手载入";
constexpr std::string_view kEmptyNameMessage = "写入本地配置失败，阵容名称不可为空";
constexpr std::string_view kBadNameMessage = "写入本地配置失败，阵容名称不可含路径或特殊字符";
constexpr std::string_view kWriteFailedMessage = "写入本地配置失败，无法写入本地阵容文件";
constexpr std::string_view kBadValueMessage =
    "写入本地配置失败，英雄或装备名称含有“|*”、无法保存的字符或过长";
constexpr std::string_view kSection = "本地阵容";
// A file's values are read up to this many bytes.
constexpr std::size_t kMaxValueBytes = 10239;

SaveOutcome Refused(std::string_view message) {
    return {false, text::Gbk(message)};
}

// The content of an existing line-up file, or nothing for a new one. False
// when it exists but may not be changed: a folder, a FIFO, a device,
// unreadable, larger than a line-up file is read, or read-only (for this
// process, or for everyone).
bool ReadExisting(const std::filesystem::path& file, std::string& content) {
    std::error_code error;
    switch (platform::ReadRegularFile(file, kMaxLocalFileBytes, content, error)) {
        case platform::FileRead::kMissing:
            return true;
        case platform::FileRead::kRead:
            return platform::IsWritableFile(file);
        default:
            return false;
    }
}

// A value the text form and the file keep as it is: GBK, no "|*", not cut
// when read back.
bool IsStorableValue(std::string_view value) {
    std::string utf8;
    return value.size() <= kMaxValueBytes && text::GbkToUtf8(value, utf8) &&
           text::FindAtCharStart(value, kFieldSeparator) == std::string_view::npos;
}

// The value as the file holds it: reading drops blanks around a value and
// one pair of quotes around it, so such a value is written in quotes.
std::string FileValue(const std::string& value) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    const auto isQuote = [](char c) { return c == '"' || c == '\''; };
    const bool needsQuotes =
        !value.empty() &&
        (isBlank(value.front()) || isBlank(value.back()) ||
         (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front()));
    return needsQuotes ? '"' + value + '"' : value;
}

}  // namespace

bool SetLocalLineupValues(std::string& content, const std::array<std::string, 14>& values,
                          std::string& message) {
    for (const std::string& value : values) {
        if (!IsStorableValue(value)) {
            message = text::Gbk(kBadValueMessage);
            return false;
        }
    }
    std::string changed = content;
    const std::string section = text::Gbk(kSection);
    const auto& slots = AddPanelSlots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!platform::SetProfileString(changed, section, text::Gbk(slots[i].iniKey),
                                        FileValue(values[i]))) {
            message = text::Gbk(kWriteFailedMessage);
            return false;
        }
    }
    // A file larger than this would not be read back.
    if (changed.size() > kMaxLocalFileBytes) {
        message = text::Gbk(kBadValueMessage);
        return false;
    }
    content = std::move(changed);
    return true;
}

SaveOutcome SaveLocalLineup(const std::filesystem::path& runDirectory, std::string_view name,
                            const std::array<std::string, 14>& values) {
    if (name.empty()) return Refused(kEmptyNameMessage);
    const std::optional<std::string> fileName = NewFileName(name);
    if (!fileName) return Refused(kBadNameMessage);
    for (const std::string& value : values) {
        if (!IsStorableValue(value)) return Refused(kBadValueMessage);
    }

    const std::filesystem::path folder = runDirectory / "lib";
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (!std::filesystem::is_directory(folder, error)) return Refused(kWriteFailedMessage);
    const std::filesystem::path file = folder / platform::PathFromUtf8(*fileName + ".ini");

    // Every key is set in memory, then the file is replaced once: it holds
    // the old line-up or the new one, never a part of either.
    std::string content;
    if (!StaysInFolder(file, folder) || !ReadExisting(file, content)) {
        return Refused(kWriteFailedMessage);
    }
    std::string message;
    if (!SetLocalLineupValues(content, values, message)) return {false, message};
    if (!platform::ReplaceFileContent(file, content, error)) return Refused(kWriteFailedMessage);
    return {true, text::Gbk(kSavedMessage)};
}

}  // namespace kelvane::lineup
