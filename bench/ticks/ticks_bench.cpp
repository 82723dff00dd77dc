// ticks_bench DICTIONARY [ROUNDS]: the overlay over the practice shop, its
// recipe, shop and level ticks (capture plus recognition, nothing bought)
// run back to back; prints the median and p99 of each as "figure" lines:
// NAME_tick_* for a tick that reads its picture (as after any change on the
// screen), NAME_tick_unchanged_* for a tick that finds the pixels it read
// last time and hands out that reading.
#include <QApplication>
#include <QListWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/overlay_window.h"
#include "engine/screen_kit.h"
#include "features/qt/feature_controls.h"
#include "platform/x11/x11_platform.h"

namespace {

void Report(const char* name, std::vector<double> samplesMs) {
    std::sort(samplesMs.begin(), samplesMs.end());
    const double median = samplesMs[samplesMs.size() / 2];
    const double p99 = samplesMs[std::min(samplesMs.size() - 1, samplesMs.size() * 99 / 100)];
    std::printf("figure %s_median_ms %.3f ms\n", name, median);
    std::printf("figure %s_p99_ms %.3f ms\n", name, p99);
}

std::vector<double> Time(int rounds, const std::function<void()>& tick) {
    std::vector<double> samples;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        tick();
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        QCoreApplication::processEvents();
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ticks_bench DICTIONARY [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 500;
    QApplication application(argc, argv);
    kelvane::app::OverlayWindow overlay;
    if (!overlay.window()) return 1;
    overlay.ApplyColourKey();
    auto* list = overlay.Control<QListWidget>("选择列表框1");
    auto* item = new QListWidgetItem(QString::fromUtf8("白狐"), list);  // not in the shop
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    overlay.window()->show();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    kelvane::platform::x11::X11Platform x11;
    kelvane::engine::ScreenKit kit(x11.services());
    if (!kit.Bind(static_cast<kelvane::platform::WindowHandle>(overlay.window()->winId()), 0, 0, 0,
                  0, 1) ||
        kit.SetDictionary(0, argv[1]) != 1) {
        std::fprintf(stderr, "ticks_bench: no binding or no dictionary\n");
        return 1;
    }
    kelvane::features::FeatureControls controls(overlay.window(), &kit, [](bool) {});
    controls.RunSwitch(kelvane::features::BuyingMode::kAutoPick);  // the wanted list
    overlay.SetTimerPeriod("时钟_自动拿牌", 0);                    // ticks run by hand below

    const std::pair<const char*, std::function<void()>> ticks[] = {
        {"recipe_tick", [&] { controls.RecipeTick(); }},
        {"shop_tick", [&] { controls.ShopTick(false); }},
        {"level_tick", [&] { controls.LevelTick(); }},
    };
    for (const auto& [name, tick] : ticks) {
        Report(name, Time(rounds, [&] {
                   kit.ForgetSeenPixels();
                   tick();
               }));
        Report((std::string(name) + "_unchanged").c_str(), Time(rounds, tick));
    }
    return 0;
}
