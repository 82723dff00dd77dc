// PNG files to and from blue-green-red pictures (libpng's simplified API).
// Any PNG colour type is read; alpha is composited onto black, grey is
// widened to three channels, 16-bit samples are narrowed to 8.
// Memory: the decoded picture only (3 bytes per pixel).
#pragma once

#include <cstddef>
#include <string>

#include "ocr/bgr_picture.h"

namespace kelvane::ocr {

// Pictures larger than this on either side are refused rather than decoded.
inline constexpr int kMaxPictureSide = 8192;
// PNG files larger than this are not read.
inline constexpr std::size_t kMaxPictureFileBytes = 256u << 20;

// False, with a one-line reason in `error`, when the file cannot be read or
// is not a PNG it can decode.
bool ReadPng(const std::string& path, BgrPicture& picture, std::string& error);
bool WritePng(const std::string& path, const BgrPicture& picture, std::string& error);

// The bytes of a PNG file as every backend hands them to its decoder: read
// from a regular file of up to kMaxPictureFileBytes (never from a FIFO or a
// device, which could block or never end), its chunks checked to lie within
// the file, and only the chunks that make the picture kept (the header,
// palette, transparency, colour space and image data). Text, profiles and
// other chunks never reach the decoder, so none of them can claim memory.
// The picture data is inflated here up to the end of the picture and no
// further, and handed on stored (uncompressed): data that goes on past the
// picture costs nothing, and compressed data larger than the picture can
// need (deflate's worst case) is refused unread. `inflatedBytes`, when
// given, says how many bytes were inflated.
// False, with a one-line reason, when the file is no PNG that can be read.
bool ReadPngBytes(const std::string& path, std::string& bytes, std::string& error,
                  std::size_t* inflatedBytes = nullptr);

// The checks every PNG backend makes, with the same one-line reasons: the
// size a file declares, before it is decoded, and a picture to be written.
bool CheckPictureSize(const std::string& path, unsigned long width, unsigned long height,
                      std::string& error);
bool CheckPictureToWrite(const std::string& path, const BgrPicture& picture, std::string& error);

}  // namespace kelvane::ocr
