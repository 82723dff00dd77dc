// Reading and writing a dictionary file for the learner: plain text, or
// enciphered with a password (the layout the engine deciphers). Writing goes
// through a file beside the target and replaces it in one step.
#pragma once

#include <string>

#include "glyphs/learning.h"

namespace kelvane::glyphs {

struct DictionaryFile {
    std::string path;      // UTF-8
    std::string password;  // GBK bytes; empty: none
    bool exists = false;
    bool enciphered = false;  // as found, or as it will be created
    GlyphBook book;
};

// Opens `path` for learning. A missing file gives an empty book that will be
// created enciphered when a password is given, plain otherwise. False, with a
// one-line reason, for an unreadable file, an enciphered file without a
// password, or text that is not a dictionary (a wrong password).
bool OpenDictionaryFile(const std::string& path, const std::string& password, DictionaryFile& file,
                        std::string& error);

// Writes the book in the file's form. False, with a one-line reason, when it
// cannot be written; the file is then unchanged.
bool SaveDictionaryFile(const DictionaryFile& file, std::string& error);

}  // namespace kelvane::glyphs
