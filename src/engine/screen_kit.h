// ScreenKit: the one automation object. It binds to a window, captures
// client rectangles of the screen into its CaptureBuffer, recognises text
// with the current dictionary slot, locates names, and sends input.
//
// Coordinates are client pixels of the bound window (the desktop while
// unbound); rectangles are x1, y1, x2, y2 with right and bottom included, and
// an x2 or y2 before x1 or y1 or beyond the client area reaches to the last
// client column or row.
//
// With autoRelease (always, in the overlay) every RecognizeText and FindText
// still copies its rectangle from the screen, but a copy whose pixels equal
// the last copy of the same place, read with the same arguments and
// dictionary, is neither converted nor recognised again: the kept reading
// is handed out (kept_readings.h). The picture buffer is then left empty.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/capture_buffer.h"
#include "engine/dictionary.h"
#include "engine/kept_readings.h"
#include "engine/recognition.h"
#include "platform/services.h"
#include "platform/types.h"

namespace kelvane::engine {

// Capture failure codes of GrabWindowPicture.
enum CaptureResult : int {
    kCaptureOk = 1,
    kCaptureNoWindow = -1,
    kCaptureMinimized = -2,
    kCaptureEmptyRectangle = -3,
    kCaptureReadFailed = -4,
    kCaptureUnavailable = -100,  // no screen service (the support module is missing)
};

// The optional arguments of FindText after the index output.
struct FindTextOptions {
    int invert = 0;
    int timeoutMs = 0;
    bool click = false;
    int dx = 0;
    int dy = 0;
    int pauseMs = 0;
};

class ScreenKit {
  public:
    explicit ScreenKit(const platform::Services& services);
    ScreenKit(const ScreenKit&) = delete;
    ScreenKit& operator=(const ScreenKit&) = delete;

    // Construction values.
    platform::WindowHandle boundWindow = platform::kNoWindow;
    bool inputEnabled = true;
    int displayMode = 0;
    int mouseMode = 0;
    int keypadMode = 0;
    int keyHoldMs = 25;
    int clickHoldMs = 25;
    int jitterMs = 8;
    bool autoRelease = true;
    bool quiet = false;
    int lastX = 0;
    int lastY = 0;
    std::array<std::uint8_t, 256> buttonState{};
    int currentDictionary = 0;
    std::string resourceDir;
    CaptureBuffer picture;
    DictionarySlots slots;
    // Set by Bind: the bound window's process (-1 for the desktop, -2 after
    // Unbind) and thread, and the flags and mode given for unused modes.
    int boundProcessId = 0;
    int boundThreadId = 0;
    int publicFlags = 0;
    int bindMode = 0;
    // Pictures recognised so far; a kept reading handed out counts none.
    std::uint64_t picturesRecognised = 0;

    // Binding (window -1: the desktop). 1 when bound; on failure the engine
    // is left unbound with input disabled.
    bool Bind(platform::WindowHandle window, int display, int mouse, int keypad,
              int publicFlags = 0, int mode = 0);
    void Unbind();

    // Input, in client coordinates of the bound window; nothing while
    // inputEnabled is 0.
    void MoveTo(int x, int y);
    void LeftDown();
    void LeftUp();
    void LeftClick();
    void LeftDoubleClick();
    void MoveAndClick(int x, int y, int pauseMs = 30);
    void KeyPress(int virtualKey, int count = 1);

    // Dictionary (path is GBK; a path that names no file is taken as the
    // dictionary text itself). 1 when the text reached the slot.
    int SetDictionary(int slot, const std::string& path, const std::string& password = {});

    // Capture.
    bool CaptureRegion(int& x1, int& y1, int& x2, int& y2);
    bool CaptureRegion(int& x1, int& y1) {
        int x2 = 200000, y2 = 200000;
        return CaptureRegion(x1, y1, x2, y2);
    }
    void ReleasePicture() { picture.Release(); }
    // The next reading of every place is made afresh, as if its pixels had
    // changed (the benchmarks measure a read so).
    void ForgetSeenPixels() { readings_.ForgetPixels(); }
    // Copies the clipped client rectangle of `window` (0: the desktop) into
    // `out`, writing the clipped rectangle back; kCaptureOk or a failure code.
    int GrabWindowPicture(platform::WindowHandle window, int& x1, int& y1, int& x2, int& y2,
                          CaptureBuffer& out);

    // Recognition and search. A capture failure is reported on every call,
    // also where an earlier reading of the place is kept.
    std::string RecognizeText(int x1, int y1, int x2, int y2, const std::string& colour,
                              float similarity = 0.0f, const std::string& separator = {},
                              int invert = 0, std::vector<GlyphRecord>* glyphs = nullptr);
    bool FindText(int x1, int y1, int x2, int y2, const std::string& names,
                  const std::string& colour, float similarity, int& x, int& y, int& index,
                  const FindTextOptions& options = {});

  private:
    // The clipped rectangle (written back) and where it lies on the screen;
    // kCaptureOk or a failure code.
    int LocateRegion(platform::WindowHandle window, int& x1, int& y1, int& x2, int& y2,
                     platform::Point& origin, platform::Size& size);
    // LocateRegion, then `copy(origin, size)` (kCaptureOk or a failure
    // code); both again, a few times at most, when the screen heard of a
    // window change meanwhile, so that the copy is of where the window was
    // when it was made.
    template <typename Copy>
    int LocateAndCopy(platform::WindowHandle window, int& x1, int& y1, int& x2, int& y2,
                      Copy&& copy);
    // RecognizeText of a place whose reading is kept; null when the capture
    // failed (reported).
    const KeptReading* ReadPlace(int x1, int y1, int x2, int y2, const std::string& colour,
                                 float similarity, const std::string& separator, int invert);
    // Recognises the held picture, whose first pixel is client point (x1, y1);
    // `records` gets the glyphs in client coordinates.
    std::string RecognizeHeld(int x1, int y1, const std::string& colour, float similarity,
                              const std::string& separator, int invert,
                              std::vector<GlyphRecord>& records);
    void ReportCaptureFailure(int code);
    void ReportDictionaryFailure(const std::string& sentence);

    platform::Services services_;
    KeptReadings readings_;
};

}  // namespace kelvane::engine
