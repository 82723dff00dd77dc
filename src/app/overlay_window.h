// The main window: the 1920 x 1080 frameless, topmost overlay built from
// forms/main.ui, centred on the screen, without a taskbar entry. It owns the
// form's timers, moves with the move label, keeps the recipe strip window
// under its top bar and reports the exit button.
//
// On X11 both windows bypass the window manager: a manager lifts a focused
// frameless screen-sized window (a game in borderless mode) over even its
// "always on top" windows, and the overlay must stay above the game. So the
// move label drags the window itself, and a press on a control takes the
// keyboard focus, which the manager would otherwise have given.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>
#include <string>

#include "app/forms.h"

namespace kelvane::app {

class ColourKeyShape;
class RecipeStripWindow;

class OverlayWindow : public QObject {
    Q_OBJECT
  public:
    OverlayWindow();
    ~OverlayWindow() override;

    // Null when the form could not be loaded.
    QWidget* window() const { return window_; }
    template <typename T = QWidget>
    T* Control(const char* name) const {
        return window_ ? app::Control<T>(window_, name) : nullptr;
    }
    // One of the form's timers (时钟1, 时钟2, 时钟_判断游戏进度, 时钟_自动D牌,
    // 时钟_自动拿牌), all stopped at load; null for another name.
    QTimer* Timer(const char* name) const;
    // Sets a timer's period; 0 stops it.
    void SetTimerPeriod(const char* name, int periodMs);

    // Magenta background and the colour-keyed shape (null before).
    void ApplyColourKey();
    ColourKeyShape* shape() const { return shape_; }

    void SetStripWindow(RecipeStripWindow* strip);
    // Puts the strip window at the overlay's left, top = 图形按钮1's height.
    void PlaceStripWindow();
    // Sets a label's caption; `name` and `text` are GBK.
    void SetLabelText(const std::string& name, const std::string& text);

    // Runs a buying switch for a hotkey on this window's thread; safe to call
    // from any thread.
    void RequestSwitch(int virtualKey);

  Q_SIGNALS:
    void exitRequested();
    void switchRequested(int virtualKey);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* window_ = nullptr;
    QWidget* moveLabel_ = nullptr;
    ColourKeyShape* shape_ = nullptr;
    QPointer<QWidget> strip_;
    RecipeStripWindow* stripWindow_ = nullptr;
    std::array<QTimer*, 5> timers_{};
    bool firstFrameReported_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
};

// Window flags of both windows: no frame, above all others, no taskbar entry.
Qt::WindowFlags OverlayWindowFlags();

}  // namespace kelvane::app
