// The buying controls on the overlay's form, without a screen to read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QListWidget>

#include "app/overlay_window.h"
#include "features/qt/feature_controls.h"
#include "text/gbk.h"
#include "ui/qt_app.h"

namespace kelvane::testing {
namespace {

// The clear button unticks the list and leaves the wanted list as the last
// switch built it: what a mode buys changes only when it is switched.
TEST(ClearButton, UnticksTheListAndLeavesTheWantedList) {
    TestApplication();
    app::OverlayWindow overlay;
    features::FeatureControls controls(overlay.window(), nullptr, [](bool) {});
    auto* list = overlay.Control<QListWidget>("选择列表框1");
    for (const char* name : {"白狐", "赤焰", "青岚"}) {
        auto* item = new QListWidgetItem(QString::fromUtf8(name), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(name == std::string("赤焰") ? Qt::Unchecked : Qt::Checked);
    }
    controls.RunSwitch(features::BuyingMode::kAutoPick);  // on
    controls.RunSwitch(features::BuyingMode::kAutoPick);  // off: the button is usable again
    const std::string wanted = text::Gbk("白狐|青岚");
    ASSERT_EQ(controls.wantedList(), wanted);

    auto* clear = overlay.Control<QAbstractButton>("按钮_清空选中牌");
    ASSERT_TRUE(clear->isEnabled());
    clear->click();
    for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked);
    EXPECT_EQ(controls.wantedList(), wanted);
}

}  // namespace
}  // namespace kelvane::testing
