// The program's sound clips, played once each, in the background, through
// the default audio output. With no audio output a request is skipped at
// once; nothing ever waits for a sound. How a clip is played is the
// system's: sound_output_qt.cpp (X11) or sound_output_win32.cpp.
#pragma once

#include <QByteArray>
#include <QObject>
#include <array>

namespace kelvane::app {

enum class Sound { kNone = 0, kStartup, kExit, kSwitchOn, kSwitchOff, kPicturePanel };

// The resource path of a clip (":/sounds/startup.wav" ...); empty for kNone.
const char* SoundResource(Sound sound);

class SoundPlayer : public QObject {
    Q_OBJECT
  public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;
    // Starts the clip and returns; false when it was skipped (no audio
    // output, or a clip that cannot be read).
    bool Play(Sound sound);
    int playing() const { return playing_; }

  private:
    // The clip's bytes, read once; null for kNone or a clip not compiled in.
    const QByteArray* Clip(Sound sound);

    std::array<QByteArray, 6> clips_;
    int playing_ = 0;
};

}  // namespace kelvane::app
