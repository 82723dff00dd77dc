// Files as the operating system offers them: paths from the program's UTF-8
// names, replacing a file whole, and who may read or change a file.
//
// File names inside the program are UTF-8 text (GBK only inside the engine
// and the INI files). A std::filesystem::path made from narrow text would
// read it in the ANSI code page on Windows, so paths are made and read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace kelvane::platform {

// The path named by UTF-8 text, and the UTF-8 text of a path.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// The name under which a library that takes `char` file names opens the
// file: its UTF-8 text on Linux; on Windows, its text in the ANSI code page
// when every character has one there, else its short (8.3) name. Empty when
// neither names it.
std::string NarrowFileName(const std::filesystem::path& path);

// Writes `content` to a new file beside `file` and moves it over `file` in
// one step, so that readers see the old content or the new, never a part.
// An existing file keeps its permissions (mode bits on Linux, access list on
// Windows); a link is followed and its target replaced. False, with the
// system's reason in `error`, when anything fails; `file` is then unchanged
// and nothing is left beside it.
bool ReplaceFileContent(const std::filesystem::path& file, std::string_view content,
                        std::error_code& error);

// An exclusive lock for a read-change-write of `file` by programs that may
// run at once: held on the lock file "NAME.lock" beside it (beside a link's
// target), which is made when missing and left in place, since removing it
// would let a waiting holder and a new one lock different files. Lock waits
// while another process holds it; the lock ends with the object or the
// process.
class FileLock {
  public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False, with the system's reason, when the lock file cannot be made
    // or locked.
    bool Lock(const std::filesystem::path& file, std::error_code& error);
    void Unlock();

    // The lock file's path for `file`.
    static std::filesystem::path LockPath(const std::filesystem::path& file);

  private:
    std::intptr_t handle_ = -1;
};

// What reading a whole file found.
enum class FileRead {
    kRead,        // the content is read
    kMissing,     // no such file (or folder on the way)
    kNotRegular,  // a folder, FIFO, device or socket, or a link to one: not read
    kTooLarge,    // more than the bytes allowed
    kFailed,      // the system refused; the error says why
};

// Reads a regular file whole into `content` (a link is followed), without
// ever waiting on something that is not one: a FIFO, a device or a socket
// is found out before a byte is read, and nothing past `maxBytes` is read.
// `content` is empty unless the result is kRead.
FileRead ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                         std::string& content, std::error_code& error);

// True for a regular file this process may read, or may change.
bool IsReadableFile(const std::filesystem::path& file);
bool IsWritableFile(const std::filesystem::path& file);

// True when accounts other than the file's owner may read it: group or other
// read bits on Linux; on Windows an access list that grants reading to
// everyone, to all users or to guests (or no list at all).
bool ReadableByOthers(const std::filesystem::path& file);
// The same for changing the file: group or other write bits on Linux; on
// Windows an access list that grants writing to those accounts (or none).
bool WritableByOthers(const std::filesystem::path& file);
// True when the file belongs to another account than this process's and the
// system's own (root on Linux; on Windows SYSTEM or the administrators),
// which may then change it whatever its permissions say.
bool OwnedByOthers(const std::filesystem::path& file);

// How a user makes a file readable by its owner alone, in this system's terms,
// for messages.
std::string OwnerOnlyAdvice();

}  // namespace kelvane::platform
