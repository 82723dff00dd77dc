// The subcommands of kelvane-ocr and what they share: one-line errors,
// GBK <-> UTF-8 at the edges, whole-file reads and replacing writes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/options.h"

namespace kelvane::ocr {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNotFound = 1;
inline constexpr int kExitBadInput = 2;

int RunRecognize(const std::vector<std::string>& args);
int RunFind(const std::vector<std::string>& args);
int RunMakeDictionary(const std::vector<std::string>& args);
int RunEncipher(const std::vector<std::string>& args);
int RunDecipher(const std::vector<std::string>& args);
int RunLearn(const std::vector<std::string>& args);
int RunCheck(const std::vector<std::string>& args);
int RunLabel(const std::vector<std::string>& args);

// Prints "kelvane-ocr: <message>" as one line on stderr; returns kExitBadInput.
int Fail(std::string_view message);
// A warning line on stderr that does not end the command.
void Warn(std::string_view message);

// UTF-8 argument to GBK; false when GBK cannot hold it.
bool ArgumentToGbk(std::string_view utf8, std::string& gbk);
// GBK to UTF-8 for output; bytes that are no GBK character become U+FFFD.
std::string GbkToUtf8Lossy(std::string_view gbk);

// The password of --password, else of KELVANE_DICTIONARY_PASSWORD (which
// keeps it out of the process list), else empty.
std::string DictionaryPassword(const Arguments& arguments);

// Plans and character lists larger than this are not read.
inline constexpr std::size_t kMaxTextFileBytes = 64u << 20;

bool IsReadableFile(const std::string& path);
// The bytes of a regular file of up to `maxBytes` (nothing else is opened:
// a FIFO or a device could block or never end); nothing, with a one-line
// reason naming the file, otherwise.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes,
                                         std::string& error);
// False, with a one-line reason, for a colour list longer than the engine
// reads (engine::kMaxColourItems colours); "#" forms always pass.
bool CheckColour(std::string_view gbk, std::string& error);
// Writes through a temporary file in the same folder and moves it over
// `path`, so a failed write never leaves a half-written file behind; an
// existing file keeps its permissions. Paths are UTF-8.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace kelvane::ocr
