// Capture speed on a live X server: the three rectangles the overlay reads
// (the shop strip 1101 x 180, the level band 1480 x 35, the item region
// 561 x 371) copied from the root window with MIT-SHM and with XGetImage,
// and the whole shop tick (capture, recognition and name search through
// ScreenKit::FindText) on the practice shop.
//
//   capture_bench --dict FILE [--rounds N]
//
// Prints "figure NAME VALUE UNIT" lines: medians in milliseconds, the
// XGetImage / MIT-SHM ratios, the tick's median and 99th percentile, and the
// median of the tick's capture alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/screen_kit.h"
#include "platform/x11/x11_platform.h"
#include "text/gbk.h"

namespace {

using kelvane::platform::Point;
using kelvane::platform::Size;
using kelvane::platform::x11::CaptureMethod;
using Clock = std::chrono::steady_clock;

struct Rectangle {
    const char* name;
    Point origin;
    Size size;
};

constexpr Rectangle kRectangles[] = {
    {"strip", {400, 900}, {1101, 180}},
    {"level", {440, 1045}, {1480, 35}},
    {"item", {240, 530}, {561, 371}},
};

double Percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
    return samples[index];
}

template <typename Work>
std::vector<double> TimeRounds(int rounds, Work&& work) {
    for (int i = 0; i < rounds / 10 + 1; ++i) work();  // warm up
    std::vector<double> samplesMs;
    samplesMs.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work();
        samplesMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return samplesMs;
}

void Figure(const std::string& name, double value, const char* unit) {
    std::printf("figure %s %.3f %s\n", name.c_str(), value, unit);
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "capture_bench: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dictionary;
    int rounds = 500;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--dict")
            dictionary = argv[i + 1];
        else if (option == "--rounds")
            rounds = std::max(10, std::atoi(argv[i + 1]));
        else
            return Fail("unknown option " + option);
    }
    if (dictionary.empty()) return Fail("--dict FILE is required");

    kelvane::platform::x11::X11Platform platform;
    if (!platform.Connected()) return Fail("no X display");
    kelvane::platform::x11::X11Screen& screen = *platform.screen();
    const Size desktop = screen.PrimaryScreenSize();
    if (desktop.width < 1920 || desktop.height < 1080)
        return Fail("the screen must be 1920 x 1080");

    std::vector<std::uint8_t> bgr;
    for (const Rectangle& rectangle : kRectangles) {
        double medianMs[2] = {};
        const CaptureMethod methods[2] = {CaptureMethod::SharedMemory, CaptureMethod::GetImage};
        for (int m = 0; m < 2; ++m) {
            screen.SetCaptureMethod(methods[m]);
            if (screen.EffectiveCaptureMethod() != methods[m])
                return Fail("MIT-SHM is not available");
            bool copied = true;
            medianMs[m] = Percentile(
                TimeRounds(rounds,
                           [&] {
                               copied = screen.CopyScreen(rectangle.origin, rectangle.size, bgr) &&
                                        copied;
                           }),
                0.5);
            if (!copied) return Fail(std::string("copying the ") + rectangle.name + " failed");
        }
        const std::string base = std::string("capture_") + rectangle.name;
        Figure(base + "_shm_ms", medianMs[0], "ms");
        Figure(base + "_getimage_ms", medianMs[1], "ms");
        Figure(base + "_getimage_over_shm", medianMs[1] / medianMs[0], "x");
    }

    // The buying tick as the overlay runs it, MIT-SHM capture included.
    screen.SetCaptureMethod(CaptureMethod::SharedMemory);
    kelvane::platform::Services services = platform.services();
    services.messages = nullptr;
    kelvane::engine::ScreenKit kit{services};
    kit.quiet = true;
    if (!kit.Bind(-1, 0, 0, 0, 0, 1)) return Fail("cannot bind the desktop");
    kit.SetDictionary(0, dictionary);
    // Wanted names as a line-up ticks them: the shop shows only the last.
    const std::string wanted = kelvane::text::Gbk("剑圣|星河|寒梅|龙吟|紫电");
    int x = -1, y = -1, index = -1;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!kit.FindText(400, 900, 1500, 500, wanted, "#121", 0.95f, x, y, index)) {
        if (Clock::now() > deadline) return Fail("the practice shop does not show 紫电");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    bool found = true;
    // Each tick reads the shop as if it had changed: the kit hands out its
    // last reading again when the pixels are the same.
    const std::vector<double> ticksMs = TimeRounds(rounds, [&] {
        kit.ForgetSeenPixels();
        found = kit.FindText(400, 900, 1500, 500, wanted, "#121", 0.95f, x, y, index) && found;
    });
    if (!found) return Fail("the tick lost the name");
    // Its capture alone, window queries and clipping included.
    const std::vector<double> capturesMs = TimeRounds(rounds, [&] {
        int x1 = 400, y1 = 900, x2 = 1500, y2 = 500;
        kit.CaptureRegion(x1, y1, x2, y2);
        kit.ReleasePicture();
    });
    Figure("shop_tick_capture_ms", Percentile(capturesMs, 0.5), "ms");
    Figure("shop_tick_ms", Percentile(ticksMs, 0.5), "ms");
    Figure("shop_tick_p99_ms", Percentile(ticksMs, 0.99), "ms");
    return 0;
}
