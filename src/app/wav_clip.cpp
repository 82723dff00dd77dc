#include "app/wav_clip.h"

#include <cstring>

namespace kelvane::app {

namespace {

std::uint32_t Le32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24);
}
std::uint16_t Le16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

}  // namespace

int WavClip::DurationMs() const {
    const int frameBytes = channels * bitsPerSample / 8;
    if (frameBytes <= 0 || sampleRate <= 0) return 0;
    return static_cast<int>(samples.size() / frameBytes * 1000 / sampleRate);
}

bool ParseWav(std::string_view bytes, WavClip& clip) {
    clip = {};
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return false;
    WavClip found;
    bool haveFormat = false;
    bool haveData = false;
    std::size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(pos, 4);
        const std::uint32_t size = Le32(bytes.data() + pos + 4);
        pos += 8;
        if (size > bytes.size() - pos) return false;
        const char* body = bytes.data() + pos;
        if (id == "fmt ") {
            if (size < 16) return false;
            found.formatTag = Le16(body);
            found.channels = Le16(body + 2);
            found.sampleRate = static_cast<int>(Le32(body + 4));
            found.bitsPerSample = Le16(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            found.samples = bytes.substr(pos, size);
            haveData = true;
        }
        pos += size + (size & 1);
    }
    const bool floatClip = found.formatTag == 3 && found.bitsPerSample == 32;
    const bool pcmClip = found.formatTag == 1 && found.bitsPerSample == 16;
    if (!haveFormat || !haveData || !(floatClip || pcmClip)) return false;
    if (found.channels < 1 || found.channels > 2 || found.sampleRate < 8000 ||
        found.sampleRate > 192000)
        return false;
    clip = found;
    return true;
}

}  // namespace kelvane::app
