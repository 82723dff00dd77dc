// The sound clips are IEEE-float stereo 44 100 Hz WAV data of the lengths
// the windows need, and the reader refuses what it cannot play.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <cstring>

#include "app/forms.h"
#include "app/sound_player.h"
#include "app/wav_clip.h"
#include "ui/qt_app.h"

namespace kelvane::testing {
namespace {

QByteArray Resource(app::Sound sound) {
    app::EnsureResources();
    QFile file(QString::fromLatin1(app::SoundResource(sound)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SoundClips, AreFloatStereoClipsOfTheirLengths) {
    const std::pair<app::Sound, int> clips[] = {{app::Sound::kStartup, 2750},
                                                {app::Sound::kExit, 3950},
                                                {app::Sound::kSwitchOn, 1830},
                                                {app::Sound::kSwitchOff, 1190},
                                                {app::Sound::kPicturePanel, 1780}};
    for (const auto& [sound, lengthMs] : clips) {
        SCOPED_TRACE(app::SoundResource(sound));
        const QByteArray bytes = Resource(sound);
        app::WavClip clip;
        ASSERT_TRUE(app::ParseWav(std::string_view(bytes.constData(), bytes.size()), clip));
        EXPECT_EQ(clip.formatTag, 3);
        EXPECT_EQ(clip.channels, 2);
        EXPECT_EQ(clip.sampleRate, 44100);
        EXPECT_EQ(clip.bitsPerSample, 32);
        EXPECT_NEAR(clip.DurationMs(), lengthMs, 10);
    }
}

std::string Riff(const std::string& chunks) {
    std::string body = "WAVE" + chunks;
    const auto size = static_cast<std::uint32_t>(body.size());
    return "RIFF" + std::string(reinterpret_cast<const char*>(&size), 4) + body;
}

std::string Chunk(const char* id, const std::string& body, std::uint32_t declared = ~0u) {
    const std::uint32_t size = declared == ~0u ? static_cast<std::uint32_t>(body.size()) : declared;
    return std::string(id, 4) + std::string(reinterpret_cast<const char*>(&size), 4) + body;
}

std::string Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                   std::uint16_t bits) {
    std::string f(16, '\0');
    const std::uint32_t byteRate = rate * channels * bits / 8;
    const std::uint16_t align = channels * bits / 8;
    std::memcpy(&f[0], &tag, 2);
    std::memcpy(&f[2], &channels, 2);
    std::memcpy(&f[4], &rate, 4);
    std::memcpy(&f[8], &byteRate, 4);
    std::memcpy(&f[12], &align, 2);
    std::memcpy(&f[14], &bits, 2);
    return f;
}

TEST(WavReader, ReadsAFloatClipWithOtherChunks) {
    const std::string bytes =
        Riff(Chunk("fmt ", Format(3, 2, 44100, 32)) + Chunk("LIST", std::string(3, 'x')) +
             std::string(1, '\0') + Chunk("data", std::string(8 * 441, '\0')));
    app::WavClip clip;
    ASSERT_TRUE(app::ParseWav(bytes, clip));
    EXPECT_EQ(clip.samples.size(), 8u * 441);
    EXPECT_EQ(clip.DurationMs(), 10);
}

TEST(WavReader, RefusesWhatItCannotPlay) {
    const std::string data = Chunk("data", std::string(64, '\0'));
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + Riff(Chunk("fmt ", Format(3, 2, 44100, 32)) + data).substr(4)},
        {"no fmt", Riff(data)},
        {"no data", Riff(Chunk("fmt ", Format(3, 2, 44100, 32)))},
        {"data past the end",
         Riff(Chunk("fmt ", Format(3, 2, 44100, 32)) + Chunk("data", std::string(8, '\0'), 4096))},
        {"short fmt", Riff(Chunk("fmt ", std::string(8, '\0')) + data)},
        {"8-bit PCM", Riff(Chunk("fmt ", Format(1, 2, 44100, 8)) + data)},
        {"six channels", Riff(Chunk("fmt ", Format(3, 6, 44100, 32)) + data)},
        {"rate 0", Riff(Chunk("fmt ", Format(3, 2, 0, 32)) + data)},
    };
    for (const auto& [what, bytes] : cases) {
        app::WavClip clip;
        EXPECT_FALSE(app::ParseWav(bytes, clip)) << what;
        EXPECT_EQ(clip.formatTag, 0) << what;
    }
}

TEST(SoundPlayer, NeverWaitsForAClip) {
    TestApplication();
    app::SoundPlayer player;
    QElapsedTimer clock;
    clock.start();
    player.Play(app::Sound::kExit);  // 3.95 s of sound
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(player.Play(app::Sound::kNone));
}

}  // namespace
}  // namespace kelvane::testing
