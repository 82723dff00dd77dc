#include <memory>
#include <string>

#include "engine/screen_kit.h"
#include "platform/program.h"
#include "text/gbk.h"

namespace kelvane::engine {
namespace {

constexpr int kPingTimeoutMs = 10000;

// The caption of the engine's boxes: the program file's name, GBK.
std::string ProgramFileName() {
    const std::string name = platform::ProgramFileName();
    std::string gbk;
    return text::Utf8ToGbk(name, gbk) ? gbk : name;
}

}  // namespace

bool ScreenKit::Bind(platform::WindowHandle window, int display, int mouse, int keypad,
                     int publicFlagsGiven, int mode) {
    Unbind();
    platform::Screen* screen = services_.screen;

    auto fail = [&](const char* sentenceUtf8) {
        if (!quiet && services_.messages != nullptr) {
            services_.messages->ShowInformation(ProgramFileName(),
                                                text::Gbk(sentenceUtf8) + std::to_string(window));
        }
        Unbind();
        return false;
    };

    if (screen == nullptr) return fail("无法绑定窗口：没有可用的屏幕，窗口句柄：");

    platform::WindowHandle target = window;
    int threadId = 0;
    int processId = -1;
    if (window == platform::kDesktopWindow) {
        target = screen->DesktopWindow();
        threadId = 1;
    } else if (!screen->WindowExists(window) ||
               !screen->WindowThreadProcess(window, threadId, processId) || threadId == 0) {
        return fail("无法绑定窗口：窗口不存在或不属于任何线程，窗口句柄：");
    }
    if (!screen->PingWindow(target, kPingTimeoutMs)) {
        return fail("无法绑定窗口：窗口在10秒内没有响应，窗口句柄：");
    }

    boundWindow = target;
    boundThreadId = threadId;
    boundProcessId = processId;
    displayMode = display;
    // Only system input exists here; a mode of 4 would be kept as 3 by the
    // hooked paths, which this engine does not have.
    mouseMode = mouse == 4 ? 3 : mouse;
    keypadMode = keypad == 4 ? 3 : keypad;
    publicFlags = publicFlagsGiven;
    bindMode = mode;
    inputEnabled = true;
    return true;
}

void ScreenKit::Unbind() {
    // Without a screen there is no capture support to release.
    if (services_.screen == nullptr) return;
    boundProcessId = -2;
    boundThreadId = 0;
    boundWindow = platform::kNoWindow;
    displayMode = 0;
    mouseMode = 0;
    keypadMode = 0;
    publicFlags = 0;
    bindMode = 0;
    inputEnabled = false;
    ReleasePicture();
    readings_.Clear();
}

}  // namespace kelvane::engine
