// The top bar and the recipe strip on a real X server with a window manager,
// driven by real pointer input through XTest.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>
#include <fstream>

#include "app/created_event.h"
#include "app/overlay_window.h"
#include "app/recipe_strip_controls.h"
#include "app/recipe_strip_window.h"
#include "app/side_panel_controls.h"
#include "ui/qt_app.h"
#include "ui/recording_services.h"

// Xlib last: its macros (Bool, Status, None) clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kelvane::testing {
namespace {

class SidePanelOnX : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApplication();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        runDirectory = FreshFolder("side-panel-x11");
        overlay = std::make_unique<app::OverlayWindow>();
        strip = std::make_unique<app::RecipeStripWindow>();
        ASSERT_NE(overlay->window(), nullptr);
        app::RunCreatedEvent(*overlay, *strip, services, runDirectory, state);
        panels = std::make_unique<app::SidePanelControls>(*overlay, *strip, services, state);
        stripControls = std::make_unique<app::RecipeStripControls>(*strip);
        overlay->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay->window()));
        Settle();
    }
    void TearDown() override {
        stripControls.reset();
        panels.reset();
        strip.reset();
        overlay.reset();
        if (display) XCloseDisplay(display);
    }

    void Settle(int ms = 300) {
        XSync(display, False);
        QTest::qWait(ms);
        XSync(display, False);
    }
    void PointerTo(QPoint p) {
        XTestFakeMotionEvent(display, -1, p.x(), p.y(), CurrentTime);
        Settle(80);
    }
    void Click(QPoint p) {
        PointerTo(p);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        Settle(60);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        Settle();
    }
    static QPoint Centre(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }
    bool Open(const char* panel) { return !overlay->Control(panel)->isHidden(); }

    Display* display = nullptr;
    std::filesystem::path runDirectory;
    RecordingServices services;
    app::AppState state;
    std::unique_ptr<app::OverlayWindow> overlay;
    std::unique_ptr<app::RecipeStripWindow> strip;
    std::unique_ptr<app::SidePanelControls> panels;
    std::unique_ptr<app::RecipeStripControls> stripControls;
};

TEST_F(SidePanelOnX, AClickOnABarButtonOpensItsPanelAndClosesTheOthers) {
    overlay->Control("图片框_种族")->show();
    overlay->Control("图片框24")->show();
    Settle();
    Click(Centre(overlay->Control("图形按钮2")));
    EXPECT_TRUE(Open("图片框_职业"));
    EXPECT_FALSE(Open("图片框_种族"));
    EXPECT_FALSE(Open("图片框24"));

    // The class browser's own buttons take real clicks too.
    Click(Centre(overlay->Control("图形按钮_浪人1")));
    EXPECT_EQ(overlay->Control<QTabWidget>("选择夹2")->currentIndex(), 9);
}

TEST_F(SidePanelOnX, PointingAtAStripIconUnfoldsItAndLeavingFolds) {
    Click(Centre(overlay->Control("图形按钮5")));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(strip->window()));
    Settle();
    EXPECT_EQ(strip->window()->height(), 62);
    auto* pages = app::Control<QTabWidget>(strip->window(), "选择夹1");
    EXPECT_EQ(pages->currentIndex(), 9);

    const QWidget* icon = app::Control(strip->window(), app::StripIconBoxName(3));
    PointerTo(Centre(icon) - QPoint(10, 0));
    PointerTo(Centre(icon));
    EXPECT_EQ(strip->window()->height(), 620);
    EXPECT_EQ(pages->currentIndex(), 3);

    // Down onto the unfolded page: the captured icon sees the pointer leave.
    PointerTo(Centre(icon) + QPoint(0, 200));
    EXPECT_EQ(strip->window()->height(), 62);
    EXPECT_EQ(pages->currentIndex(), 9);
}

}  // namespace
}  // namespace kelvane::testing
