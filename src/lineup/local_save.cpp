#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "lineup/file_names.h"
#include "lineup/lineup.h"
#include "platform/profile.h"
#include "text/gbk.h"

namespace kelvane::lineup {

namespace {

constexpr std::string_view kSavedMessage = "写入本地配置成功，重启助手载入";
constexpr std::string_view kEmptyNameMessage = "写入本地配置失败，阵容名称不可为空";
constexpr std::string_view kBadNameMessage = "写入本地配置失败，阵容名称不可含路径或特殊字符";
constexpr std::string_view kWriteFailedMessage = "写入本地配置失败，无法写入本地阵容文件";
constexpr std::string_view kSection = "本地阵容";

SaveOutcome Refused(std::string_view message) {
    return {false, text::Gbk(message)};
}

// A file beside the line-up that the keys are written into first, so that
// the line-up file changes in one rename or not at all. Removed unless kept.
class DraftFile {
  public:
    explicit DraftFile(const std::filesystem::path& folder) {
        std::random_device seed;
        for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
            // Starts with a dot and does not end in ".ini": never listed.
            std::filesystem::path candidate =
                folder / (".draft-" + std::to_string(seed()) + ".tmp");
            // Opened with 0666 so that a new line-up gets the usual mode.
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) {
                if (errno != EEXIST) return;
                continue;
            }
            fd_ = fd;
            path_ = std::move(candidate);
        }
    }
    ~DraftFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty() && !kept_) ::unlink(path_.c_str());
    }
    DraftFile(const DraftFile&) = delete;
    DraftFile& operator=(const DraftFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& Path() const { return path_; }

    bool Fill(std::string_view content, mode_t mode) {
        while (!content.empty()) {
            const ssize_t written = ::write(fd_, content.data(), content.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            content.remove_prefix(static_cast<std::size_t>(written));
        }
        return ::fchmod(fd_, mode) == 0;
    }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    bool MoveTo(const std::filesystem::path& target) {
        kept_ = ::rename(path_.c_str(), target.c_str()) == 0;
        return kept_;
    }

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool kept_ = false;
};

// The content and mode of an existing line-up file, or nothing for a new one.
// False when it exists but may not be changed: a folder, unreadable, or
// read-only (no write permission bit, or none for this process).
bool ReadExisting(const std::filesystem::path& file, std::string& content, mode_t& mode,
                  bool& exists) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        exists = false;
        return errno == ENOENT;
    }
    exists = true;
    if (!S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    mode = info.st_mode & 07777;
    return true;
}

}  // namespace

SaveOutcome SaveLocalLineup(const std::filesystem::path& runDirectory, std::string_view name,
                            const std::array<std::string, 14>& values) {
    if (name.empty()) return Refused(kEmptyNameMessage);
    const std::optional<std::string> fileName = NewFileName(name);
    if (!fileName) return Refused(kBadNameMessage);

    const std::filesystem::path folder = runDirectory / "lib";
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    if (!std::filesystem::is_directory(folder, error)) return Refused(kWriteFailedMessage);
    const std::filesystem::path file = folder / (*fileName + ".ini");

    std::string content;
    mode_t mode = 0;
    bool exists = false;
    if (!ReadExisting(file, content, mode, exists)) return Refused(kWriteFailedMessage);

    DraftFile draft(folder);
    if (!draft.IsOpen()) return Refused(kWriteFailedMessage);
    if (exists && !draft.Fill(content, mode)) return Refused(kWriteFailedMessage);
    if (!draft.Close()) return Refused(kWriteFailedMessage);

    const std::string section = text::Gbk(kSection);
    const auto& slots = AddPanelSlots();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (!platform::WriteProfileString(section, text::Gbk(slots[i].iniKey), values[i],
                                          draft.Path())) {
            return Refused(kWriteFailedMessage);
        }
    }
    if (!draft.MoveTo(file)) return Refused(kWriteFailedMessage);
    return {true, text::Gbk(kSavedMessage)};
}

}  // namespace kelvane::lineup
