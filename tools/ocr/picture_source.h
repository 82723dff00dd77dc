// Whole pictures for the learning commands: a PNG file, or a copy of the
// live display's desktop (the display named by DISPLAY on X11), as the
// engine's CaptureBuffer holds pictures. Plans name the same picture on
// many lines, so the last one read is kept.
#pragma once

#include <string>

#include "engine/capture_buffer.h"

namespace kelvane::ocr {

bool ReadPicture(const std::string& path, engine::CaptureBuffer& picture, std::string& error);
bool GrabScreen(engine::CaptureBuffer& picture, std::string& error);

class PictureCache {
  public:
    // The picture at `path` (UTF-8); null, with a one-line reason, when it
    // cannot be read.
    const engine::CaptureBuffer* Get(const std::string& path, std::string& error);

  private:
    std::string path_;
    engine::CaptureBuffer picture_;
};

}  // namespace kelvane::ocr
