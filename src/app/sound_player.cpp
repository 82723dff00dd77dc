#include "app/sound_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QTimer>
#include <QVariant>

#include "app/forms.h"
#include "app/wav_clip.h"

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

bool SoundPlayer::Play(Sound sound) {
    const auto index = static_cast<std::size_t>(sound);
    if (sound == Sound::kNone || index >= clips_.size()) return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;

    QByteArray& bytes = clips_[index];
    if (bytes.isEmpty()) {
        EnsureResources();
        QFile file(QString::fromLatin1(SoundResource(sound)));
        if (!file.open(QIODevice::ReadOnly)) return false;
        bytes = file.readAll();
    }
    WavClip clip;
    if (!ParseWav(std::string_view(bytes.constData(), bytes.size()), clip)) return false;

    QAudioFormat format;
    format.setSampleRate(clip.sampleRate);
    format.setChannelCount(clip.channels);
    format.setSampleFormat(clip.formatTag == 3 ? QAudioFormat::Float : QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return false;

    // The buffer reads the clip in place; the clip's bytes live as long as
    // the player.
    auto* buffer = new QBuffer(this);
    buffer->setData(
        QByteArray::fromRawData(clip.samples.data(), static_cast<qsizetype>(clip.samples.size())));
    buffer->open(QIODevice::ReadOnly);
    auto* sink = new QAudioSink(device, format, this);
    ++playing_;
    auto finish = [this, sink, buffer] {
        if (sink->property("finished").toBool()) return;
        sink->setProperty("finished", true);
        --playing_;
        sink->stop();
        sink->deleteLater();
        buffer->deleteLater();
    };
    connect(sink, &QAudioSink::stateChanged, this, [finish](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState) finish();
    });
    // An output that never reports the end must not keep the clip forever.
    QTimer::singleShot(clip.DurationMs() + 1000, sink, finish);
    sink->start(buffer);
    return true;
}

}  // namespace kelvane::app
