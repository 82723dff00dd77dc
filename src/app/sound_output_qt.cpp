// Sounds on X11: through Qt's audio output.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QTimer>
#include <QVariant>

#include "app/sound_player.h"
#include "app/wav_clip.h"

namespace kelvane::app {

bool SoundPlayer::Play(Sound sound) {
    if (sound == Sound::kNone) return false;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    const QByteArray* bytes = Clip(sound);
    if (!bytes) return false;
    WavClip clip;
    if (!ParseWav(std::string_view(bytes->constData(), bytes->size()), clip)) return false;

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
