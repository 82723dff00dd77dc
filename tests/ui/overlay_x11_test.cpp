// The overlay on a real X server with a window manager, over a plain green
// window standing for the game: what is captured and clicked through magenta
// is the window below, the top bar is the overlay's, and the move label
// drags the overlay with the strip window following.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <fstream>

#include "app/created_event.h"
#include "app/overlay_window.h"
#include "app/recipe_strip_window.h"
#include "ui/qt_app.h"
#include "ui/recording_services.h"

// Xlib last: its macros (Bool, Status, None) clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace kelvane::testing {
namespace {

constexpr QRgb kBelowColour = qRgb(0, 160, 0);

// The game's stand-in: a frameless screen-sized window, as a game in
// borderless mode, that counts the presses it gets.
class BelowWindow : public QWidget {
  public:
    BelowWindow() {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setGeometry(0, 0, 1920, 1080);
        setStyleSheet(QStringLiteral("background-color: #00a000;"));
        setAttribute(Qt::WA_StyledBackground);
    }
    std::vector<QPoint> presses;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        presses.push_back(event->globalPosition().toPoint());
    }
};

class OverlayOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);

        below = std::make_unique<BelowWindow>();
        below->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(below.get()));

        runDirectory = FreshFolder("x11");
        std::ofstream(runDirectory / "1.txt") << "";
        overlay = std::make_unique<app::OverlayWindow>();
        strip = std::make_unique<app::RecipeStripWindow>();
        ASSERT_NE(overlay->window(), nullptr);
        app::RunCreatedEvent(*overlay, *strip, services, runDirectory, state);
        overlay->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay->window()));
        Settle();
    }
    void TearDown() override {
        strip.reset();
        overlay.reset();
        below.reset();
        if (display) XCloseDisplay(display);
    }

    // Lets Qt, the window manager and the server finish what they were doing.
    void Settle(int ms = 400) {
        XSync(display, False);
        QTest::qWait(ms);
        XSync(display, False);
    }
    QRgb ScreenPixel(int x, int y) {
        XImage* image =
            XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return qRgb((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    void PointerTo(QPoint p) {
        XTestFakeMotionEvent(display, -1, p.x(), p.y(), CurrentTime);
        XSync(display, False);
        QTest::qWait(60);
    }
    void Button(bool down) {
        XTestFakeButtonEvent(display, 1, down, CurrentTime);
        XSync(display, False);
        QTest::qWait(60);
    }
    void Click(QPoint p) {
        PointerTo(p);
        Button(true);
        Button(false);
        Settle(200);
    }
    void Drag(QPoint from, QPoint to) {
        PointerTo(from);
        Button(true);
        QTest::qWait(200);
        for (int step = 1; step <= 10; ++step) PointerTo(from + (to - from) * step / 10);
        QTest::qWait(200);
        Button(false);
        Settle();
    }
    QPoint Centre(const char* control) {
        const QWidget* w = overlay->Control(control);
        return w->mapToGlobal(w->rect().center());
    }

    Display* display = nullptr;
    std::unique_ptr<BelowWindow> below;
    std::filesystem::path runDirectory;
    RecordingServices services;
    app::AppState state;
    std::unique_ptr<app::OverlayWindow> overlay;
    std::unique_ptr<app::RecipeStripWindow> strip;
};

TEST_F(OverlayOnX, CaptureSeesTheWindowBelowThroughMagentaAndTheBarOnTop) {
    EXPECT_EQ(ScreenPixel(1000, 600), kBelowColour);
    EXPECT_EQ(ScreenPixel(60, 1040), kBelowColour);
    // Below the buttons, inside the bar's picture box.
    EXPECT_EQ(ScreenPixel(700, 28), qRgb(0x16, 0x1b, 0x24));
    const QPoint button = Centre("图形按钮3");
    EXPECT_NE(ScreenPixel(button.x(), button.y()), kBelowColour);

    // An opened panel is drawn over the window below.
    overlay->Control("图片框_阵容推荐")->show();
    Settle();
    EXPECT_NE(ScreenPixel(300, 300), kBelowColour);
    overlay->Control("图片框_阵容推荐")->hide();
    Settle();
    EXPECT_EQ(ScreenPixel(300, 300), kBelowColour);
}

TEST_F(OverlayOnX, StaysOverAFocusedScreenSizedWindowAndTakesTyping) {
    // A click through magenta gives the window below the focus; a window
    // manager lifts a focused frameless screen-sized window over the others.
    Click(QPoint(1000, 600));
    Settle(800);
    EXPECT_EQ(ScreenPixel(700, 28), qRgb(0x16, 0x1b, 0x24));

    overlay->Control("外形框_本地阵容")->show();
    Settle();
    Click(Centre("编辑框2"));
    for (KeySym key : {XK_a, XK_b}) {
        const KeyCode code = XKeysymToKeycode(display, key);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    Settle();
    EXPECT_EQ(overlay->Control<QLineEdit>("编辑框2")->text(), QStringLiteral("ab"));
}

TEST_F(OverlayOnX, ClicksOnMagentaReachTheWindowBelowAndOnTheBarTheOverlay) {
    QSignalSpy exits(overlay.get(), &app::OverlayWindow::exitRequested);
    Click(QPoint(1000, 600));
    ASSERT_EQ(below->presses.size(), 1u);
    EXPECT_EQ(below->presses[0], QPoint(1000, 600));

    Click(Centre("图形按钮7"));
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(below->presses.size(), 1u);
}

TEST_F(OverlayOnX, MoveLabelDragsTheOverlayAndTheStripFollows) {
    strip->window()->show();
    Settle();
    ASSERT_FALSE(overlay->Control("标签_移动")->isHidden());
    const QPoint start = overlay->window()->pos();
    const QPoint label = Centre("标签_移动");

    Drag(label, label + QPoint(100, 0));
    EXPECT_EQ(overlay->window()->pos(), start + QPoint(100, 0));
    EXPECT_EQ(strip->window()->pos(), QPoint(start.x() + 100, 24));

    Drag(Centre("标签_移动"), Centre("标签_移动") + QPoint(0, -40));
    EXPECT_EQ(overlay->window()->pos(), start + QPoint(100, -40));
    EXPECT_EQ(strip->window()->pos(), QPoint(start.x() + 100, 24));
}

}  // namespace
}  // namespace kelvane::testing
