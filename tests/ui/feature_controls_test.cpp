// The buying controls on the overlay's form, without a screen to read.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <vector>

#include "app/overlay_window.h"
#include "features/qt/feature_controls.h"
#include "features/shop_odds.h"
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

// The runs of columns in rows [top, bottom) of `image` that hold a bright
// pixel, as [first, last] pairs; runs closer than `gap` columns are one.
std::vector<std::pair<int, int>> InkRuns(const QImage& image, int top, int bottom, int gap) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y) ink = qGray(image.pixel(x, y)) > 128;
        if (!ink) continue;
        if (!runs.empty() && x - runs.back().second <= gap)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

QLabel* OddsLabel(app::OverlayWindow& overlay, int tier) {
    return overlay.Control<QLabel>(("透明标签_" + std::to_string(tier) + "费").c_str());
}

// Every value of the odds table shows whole in its label, and each value
// stands under its head: on the strip as drawn, the ink of each value lies
// under the ink of its "N费".
TEST(OddsStrip, EveryValueShowsWholeUnderItsHead) {
    TestApplication();
    app::OverlayWindow overlay;
    features::FeatureControls controls(overlay.window(), nullptr, [](bool) {});
    QWidget* panel = overlay.Control("图片框_卡池概率");
    for (int tier = 1; tier <= 5; ++tier) {
        QLabel* label = OddsLabel(overlay, tier);
        QString widest;
        for (const features::OddsRow& row : features::OddsTable()) {
            const QString text = QString::fromUtf8(text::Utf8(row.cells[tier - 1]));
            if (label->fontMetrics().horizontalAdvance(text) >
                label->fontMetrics().horizontalAdvance(widest))
                widest = text;
        }
        EXPECT_LE(label->fontMetrics().horizontalAdvance(widest), label->contentsRect().width())
            << widest.toStdString() << " in " << tier << "费";
        EXPECT_LE(label->fontMetrics().height(), label->contentsRect().height()) << tier << "费";
        // Inside the 40-pixel strip, which would cut off what lies beyond.
        EXPECT_GE(label->x(), 0) << tier << "费";
        EXPECT_LE(label->geometry().right(), panel->width() - 1) << tier << "费";
        EXPECT_GE(label->y(), 0) << tier << "费";
        EXPECT_LE(label->geometry().bottom(), panel->height() - 1) << tier << "费";
    }

    // Level 7 has a value for every tier.
    const features::OddsRow& seven = features::OddsTable()[4];
    for (int tier = 1; tier <= 5; ++tier)
        OddsLabel(overlay, tier)->setText(QString::fromUtf8(text::Utf8(seven.cells[tier - 1])));
    panel->show();
    const QImage strip = panel->grab().toImage();
    const QLabel* heads = overlay.Control<QLabel>("透明标签_卡牌几率");
    const int valuesTop = OddsLabel(overlay, 1)->y();
    const auto headInk = InkRuns(strip, heads->y(), valuesTop, 6);
    const auto valueInk = InkRuns(strip, valuesTop, strip.height() - 1, 6);
    ASSERT_EQ(headInk.size(), 5u);
    ASSERT_EQ(valueInk.size(), 5u);
    for (std::size_t k = 0; k < 5; ++k) {
        const int centre = (valueInk[k].first + valueInk[k].second) / 2;
        EXPECT_GE(centre, headInk[k].first) << k + 1 << "费";
        EXPECT_LE(centre, headInk[k].second) << k + 1 << "费";
    }
}

}  // namespace
}  // namespace kelvane::testing
