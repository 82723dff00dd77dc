#include "app/sound_player.h"

#include <QFile>

#include "app/forms.h"

namespace kelvane::app {

const char* SoundResource(Sound sound) {
    switch (sound) {
        case Sound::kStartup:
            return ":/sounds/startup.wav";
        case Sound::kExit:
            return ":/sounds/exit.wav";
        case Sound::kSwitchOn:
            return ":/sounds/switch_on.wav";
        case Sound::kSwitchOff:
            return ":/sounds/switch_off.wav";
        case Sound::kPicturePanel:
            return ":/sounds/picture_panel.wav";
        case Sound::kNone:
            break;
    }
    return "";
}

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer() = default;

const QByteArray* SoundPlayer::Clip(Sound sound) {
    const auto index = static_cast<std::size_t>(sound);
    if (sound == Sound::kNone || index >= clips_.size()) return nullptr;
    QByteArray& bytes = clips_[index];
    if (bytes.isEmpty()) {
        EnsureResources();
        QFile file(QString::fromLatin1(SoundResource(sound)));
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        bytes = file.readAll();
    }
    return &bytes;
}

}  // namespace kelvane::app
