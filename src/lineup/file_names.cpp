#include "lineup/file_names.h"

#include "text/gbk.h"

namespace kelvane::lineup {

namespace {

// True when a single-byte character of `name` is one of `refused` or, with
// `refuseControl`, below 0x20. Trail bytes of double-byte characters are not
// looked at: "\" may be one.
bool HasRefusedByte(std::string_view name, std::string_view refused, bool refuseControl) {
    for (std::size_t pos = 0; pos < name.size(); pos += text::CharLength(name, pos)) {
        if (text::CharLength(name, pos) == 2) continue;
        const auto byte = static_cast<unsigned char>(name[pos]);
        if (refused.find(static_cast<char>(byte)) != std::string_view::npos) return true;
        if (refuseControl && byte < 0x20) return true;
    }
    return false;
}

std::optional<std::string> Checked(std::string_view name, std::string_view refused,
                                   bool refuseControl) {
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (HasRefusedByte(name, refused, refuseControl)) return std::nullopt;
    std::string utf8;
    if (!text::GbkToUtf8(name, utf8) || utf8.empty()) return std::nullopt;
    // The conversion could still yield a separator from an odd byte sequence.
    if (utf8.find_first_of(std::string_view("/\0", 2)) != std::string::npos) return std::nullopt;
    return utf8;
}

}  // namespace

std::optional<std::string> FileNameInFolder(std::string_view name) {
    // ":" too: on Windows "D:x" names a place on drive D, outside the folder.
    return Checked(name, std::string_view("/\\:\0", 4), false);
}

std::optional<std::string> NewFileName(std::string_view name) {
    return Checked(name, "/\\<>:\"|?*", true);
}

bool StaysInFolder(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (error) return false;
    if (!std::filesystem::is_symlink(status)) return true;
    const std::filesystem::path target = std::filesystem::canonical(file, error);
    if (error) return false;
    const std::filesystem::path home = std::filesystem::canonical(folder, error);
    return !error && target.parent_path() == home;
}

}  // namespace kelvane::lineup
