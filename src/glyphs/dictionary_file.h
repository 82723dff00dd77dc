// Reading and writing a dictionary file for the learner: plain text, or
// enciphered with a password (the layout the engine deciphers). Writing goes
// through a file beside the target and replaces it in one step; learning
// into a file reads, merges and writes it under the file's lock, so that
// learners running at once lose nothing of each other's.
#pragma once

#include <optional>
#include <string>
#include <vector>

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
// password or with a wrong one (the deciphered length must fit the file, so
// a wrong password is told from an empty dictionary), a text with a zero
// byte before its end (the engine would stop reading there), or text that
// is not a dictionary. Such a file must not be written over.
bool OpenDictionaryFile(const std::string& path, const std::string& password, DictionaryFile& file,
                        std::string& error);

// Writes the book in the file's form. False, with a one-line reason, when it
// cannot be written or would be larger than any reader loads
// (engine::kMaxDictionaryFileBytes); the file is then unchanged.
bool SaveDictionaryFile(const DictionaryFile& file, std::string& error);

struct DictionaryMerge {
    GlyphBook::Added added;
    // Samples the dictionary speaks against (GlyphBook::AddSample), one line
    // each: the sample's name and why; nothing of them is added.
    std::vector<std::string> refusals;
    bool written = false;
    DictionaryFile file;  // the file as it is afterwards
};

// Adds the glyphs of `samples` to the dictionary file as it is now: under
// the file's lock it opens the file (OpenDictionaryFile), adds them sample
// by sample in order (GlyphBook::AddSample, so that what the file holds and
// the samples before speak for each) and writes it back when something was
// added or its form changes. The form is the file's own (a new
// file is enciphered when a password is given) unless `encipher` says. False,
// with a one-line reason, when the lock cannot be had, the file does not
// open or the write fails; the file is then as it was.
bool MergeIntoDictionaryFile(const std::string& path, const std::string& password,
                             std::optional<bool> encipher,
                             const std::vector<LearnedSample>& samples, DictionaryMerge& merge,
                             std::string& error);

}  // namespace kelvane::glyphs
