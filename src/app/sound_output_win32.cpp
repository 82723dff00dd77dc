// Sounds on Windows: played from memory by the Win32 shell, which keeps the
// bytes while they play.
#include <cstdint>
#include <vector>

#include "app/sound_player.h"
#include "app/win32_shell.h"

namespace kelvane::app {

bool SoundPlayer::Play(Sound sound) {
    platform::OverlayShell* shell = Win32Shell();
    const QByteArray* bytes = Clip(sound);
    if (!shell || !bytes) return false;
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes->constData());
    return shell->PlayWave(std::vector<std::uint8_t>(first, first + bytes->size()));
}

}  // namespace kelvane::app
