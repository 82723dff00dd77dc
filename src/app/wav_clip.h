// RIFF/WAVE clips as the program holds its sounds: IEEE-float (format tag 3)
// or 16-bit PCM (tag 1) samples, interleaved channels.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvane::app {

struct WavClip {
    int formatTag = 0;  // 0: none
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::string_view samples;  // the data chunk, inside the bytes parsed

    int DurationMs() const;
};

// Reads the fmt and data chunks of `bytes`. False for anything that is not a
// playable clip: not RIFF/WAVE, a chunk reaching past the end, no data, or a
// format other than 32-bit float or 16-bit PCM with 1 or 2 channels.
bool ParseWav(std::string_view bytes, WavClip& clip);

}  // namespace kelvane::app
