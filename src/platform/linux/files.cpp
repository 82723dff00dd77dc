#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>

namespace kelvane::platform {

namespace {

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool Failed(std::error_code& error) {
    error.assign(errno, std::generic_category());
    return false;
}

// The mkstemp pattern of a file beside `target`: its name and ".XXXXXX",
// the name cut short where both would not fit in one file name.
std::string TemporaryName(const std::filesystem::path& target) {
    constexpr std::size_t kSuffix = 7;  // ".XXXXXX"
    const std::filesystem::path folder = target.parent_path();
    long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (longest <= static_cast<long>(kSuffix)) longest = NAME_MAX;
    std::string name = target.filename().string();
    name.resize(std::min(name.size(), static_cast<std::size_t>(longest) - kSuffix));
    return (folder / (name + ".XXXXXX")).string();
}

}  // namespace

bool ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        std::error_code& error) {
    error.clear();
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(file, error)) {
        target = std::filesystem::canonical(file, error);
        if (error) return false;
    }
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        if (errno != ENOENT) return Failed(error);
        // A new file is written in place: it gets the usual 0666 less umask,
        // and a failed write removes it again.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return Failed(error);
        bool ok = WriteAll(fd, content) && ::fsync(fd) == 0;
        if (!ok) Failed(error);
        if (::close(fd) != 0 && ok) ok = Failed(error);
        if (!ok) ::unlink(target.c_str());
        return ok;
    }
    std::string temporary = TemporaryName(target);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return Failed(error);
    bool ok = ::fchmod(fd, old.st_mode & 07777) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
    if (!ok) Failed(error);
    if (::close(fd) != 0 && ok) ok = Failed(error);
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = Failed(error);
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

FileRead ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                         std::string& content, std::error_code& error) {
    content.clear();
    error.clear();
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        Failed(error);
        return errno == ENOENT || errno == ENOTDIR ? FileRead::kMissing : FileRead::kFailed;
    }
    if (!S_ISREG(info.st_mode)) return FileRead::kNotRegular;
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return FileRead::kTooLarge;
    // Not blocking: should the name now be a FIFO, opening it returns at once.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        Failed(error);
        return errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
    }
    FileRead result = FileRead::kRead;
    if (::fstat(fd, &info) != 0) {
        Failed(error);
        result = FileRead::kFailed;
    } else if (!S_ISREG(info.st_mode)) {
        result = FileRead::kNotRegular;
    } else if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        result = FileRead::kTooLarge;
    }
    // The file may grow while it is read: one byte past the limit is enough
    // to know.
    std::string bytes;
    if (result == FileRead::kRead) bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t used = 0;
    while (result == FileRead::kRead) {
        if (used == bytes.size()) {
            if (bytes.size() > maxBytes) {
                result = FileRead::kTooLarge;
                break;
            }
            bytes.resize(std::min(maxBytes + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            Failed(error);
            result = FileRead::kFailed;
        } else if (got == 0) {
            break;
        } else {
            used += static_cast<std::size_t>(got);
        }
    }
    ::close(fd);
    if (result != FileRead::kRead) return result;
    bytes.resize(used);
    content = std::move(bytes);
    return FileRead::kRead;
}

bool IsReadableFile(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(file.c_str(), R_OK) == 0;
}

bool IsWritableFile(const std::filesystem::path& file) {
    struct stat info {};
    // No write bit at all counts as read-only even for a process that could
    // write anyway (root).
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & 0222) != 0 && ::access(file.c_str(), W_OK) == 0;
}

bool ReadableByOthers(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return false;
    return (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

bool WritableByOthers(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return false;
    return (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool OwnedByOthers(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return false;
    return status.st_uid != ::geteuid() && status.st_uid != 0;
}

std::string OwnerOnlyAdvice() {
    return "chmod 600";
}

std::string NarrowFileName(const std::filesystem::path& path) {
    return path.native();
}

std::filesystem::path FileLock::LockPath(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(file, ignored)) {
        const std::filesystem::path resolved = std::filesystem::canonical(file, ignored);
        if (!ignored) target = resolved;
    }
    target += ".lock";
    return target;
}

FileLock::~FileLock() {
    Unlock();
}

bool FileLock::Lock(const std::filesystem::path& file, std::error_code& error) {
    Unlock();
    error.clear();
    const std::filesystem::path path = LockPath(file);
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Failed(error);
    // flock, not fcntl: fcntl locks belong to the process and would end when
    // any descriptor of the file is closed.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        Failed(error);
        ::close(fd);
        return false;
    }
    handle_ = fd;
    return true;
}

void FileLock::Unlock() {
    if (handle_ < 0) return;
    ::close(static_cast<int>(handle_));  // closing the last descriptor releases the lock
    handle_ = -1;
}

}  // namespace kelvane::platform
