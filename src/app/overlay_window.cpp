#include "app/overlay_window.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>
#include <cstdio>

#include "app/colour_key_shape.h"
#include "app/desktop.h"
#include "app/loop_gap_report.h"
#include "app/qt_messages.h"
#include "app/recipe_strip_window.h"

namespace kelvane::app {

namespace {

constexpr std::array<const char*, 5> kTimerNames = {"时钟1", "时钟2", "时钟_判断游戏进度",
                                                    "时钟_自动D牌", "时钟_自动拿牌"};

}  // namespace

Qt::WindowFlags OverlayWindowFlags() {
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
           Qt::X11BypassWindowManagerHint;
}

OverlayWindow::OverlayWindow() {
    window_ = BuildForm(Form::kMain);
    if (!window_) return;
    window_->setWindowFlags(OverlayWindowFlags());
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    for (std::size_t i = 0; i < kTimerNames.size(); ++i) {
        timers_[i] = new QTimer(window_);
        timers_[i]->setObjectName(QString::fromUtf8(kTimerNames[i]));
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window_->move(area.x() + (area.width() - window_->width()) / 2,
                      area.y() + (area.height() - window_->height()) / 2);
    }
    moveLabel_ = Control("标签_移动");
    if (auto* exitButton = Control<QAbstractButton>("图形按钮7"))
        connect(exitButton, &QAbstractButton::clicked, this, &OverlayWindow::exitRequested);
    // One filter for the window and all its controls (see eventFilter).
    QCoreApplication::instance()->installEventFilter(this);
    LoopGapReport::StartIfAsked(this);
}

OverlayWindow::~OverlayWindow() {
    delete window_;
}

QTimer* OverlayWindow::Timer(const char* name) const {
    for (QTimer* timer : timers_)
        if (timer && timer->objectName() == QString::fromUtf8(name)) return timer;
    return nullptr;
}

void OverlayWindow::SetTimerPeriod(const char* name, int periodMs) {
    QTimer* timer = Timer(name);
    if (!timer) return;
    if (periodMs <= 0) {
        timer->stop();
    } else {
        timer->start(periodMs);
    }
}

void OverlayWindow::ApplyColourKey() {
    if (!window_ || shape_) return;
    // The form's style sheet would override a palette, so the colour goes
    // into the style sheet as well.
    window_->setStyleSheet(
        window_->styleSheet() +
        QStringLiteral("\n#%1 { background-color: #ff00ff; }").arg(window_->objectName()));
    window_->setAttribute(Qt::WA_StyledBackground, true);
    window_->setAutoFillBackground(true);
    shape_ = MakeSeeThrough(window_);
}

void OverlayWindow::SetStripWindow(RecipeStripWindow* strip) {
    stripWindow_ = strip;
    strip_ = strip ? strip->window() : nullptr;
}

void OverlayWindow::PlaceStripWindow() {
    if (!window_ || !strip_) return;
    const QWidget* button = Control("图形按钮1");
    stripWindow_->Place(window_->x(), button ? button->height() : 24);
}

void OverlayWindow::SetLabelText(const std::string& name, const std::string& text) {
    if (auto* label = Control<QLabel>(FromGbk(name).toUtf8().constData()))
        label->setText(FromGbk(text));
}

void OverlayWindow::RequestSwitch(int virtualKey) {
    QMetaObject::invokeMethod(
        this, [this, virtualKey] { Q_EMIT switchRequested(virtualKey); }, Qt::QueuedConnection);
}

bool OverlayWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool mouseEvent = event->type() == QEvent::MouseButtonPress ||
                            event->type() == QEvent::MouseMove ||
                            event->type() == QEvent::MouseButtonRelease;
    if (watched == moveLabel_ && mouseEvent) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            if (DragWithSystem(window_)) return true;
            dragOffset_ = mouse->globalPosition().toPoint() - window_->pos();
            dragging_ = true;
            return true;
        }
        if (event->type() == QEvent::MouseMove && dragging_) {
            window_->move(mouse->globalPosition().toPoint() - dragOffset_);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            dragging_ = false;
            return true;
        }
    }
    // The window manager does not give a bypassing window the focus, so a
    // press on any of its controls takes it, for typing into the edit boxes.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_ && !window_->isActiveWindow()) {
        window_->activateWindow();
    }
    if (watched == window_) {
        if (event->type() == QEvent::Paint && !firstFrameReported_ && window_->isVisible() &&
            window_->windowHandle() && window_->windowHandle()->isExposed()) {
            firstFrameReported_ = true;
            // For the start-up measurement of bench/parts/app.sh.
            if (qEnvironmentVariableIsSet("KELVANE_REPORT_FIRST_FRAME")) {
                std::printf("first_frame_epoch_ms %lld\n",
                            static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
                std::fflush(stdout);
            }
        } else if (event->type() == QEvent::Move) {
            PlaceStripWindow();
        } else if (event->type() == QEvent::Close) {
            // Closed by the system: the program ends without the offline mark.
            QCoreApplication::exit(0);
        }
    }
    return false;
}

}  // namespace kelvane::app
