#include "win32/test_window.h"

#include <windows.h>
#include <windowsx.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelvane::testing {
namespace {

constexpr wchar_t kClassName[] = L"KelvaneTestWindow";
constexpr UINT kRunWork = WM_APP + 1;  // lParam: const std::function<void()>*
constexpr UINT kBlock = WM_APP + 2;

COLORREF AsColorRef(std::uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

struct TestWindow::State {
    WindowSetup setup;
    std::vector<std::uint32_t> pattern;  // client pixels top to bottom, 0x00RRGGBB
    std::thread thread;
    HWND window = nullptr;
    DWORD threadId = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool ready = false;  // created and painted once
    bool blocked = false;
    bool stuck = false;  // the thread waits in the kBlock handler
    std::vector<WindowEvent> events;
    std::function<void()> onLeftDown;

    void Record(const WindowEvent& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
        changed.notify_all();
    }

    void Paint(HWND handle) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(handle, &paint);
        const int width = setup.client.width;
        const int height = setup.client.height;
        if (setup.solid) {
            HBRUSH brush = CreateSolidBrush(AsColorRef(setup.colour));
            RECT all{0, 0, width, height};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            HBRUSH key = CreateSolidBrush(AsColorRef(kMagenta));
            RECT hole{setup.holeOrigin.x, setup.holeOrigin.y, setup.holeOrigin.x + setup.hole.width,
                      setup.holeOrigin.y + setup.hole.height};
            FillRect(dc, &hole, key);
            DeleteObject(key);
        } else {
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = width;
            info.bmiHeader.biHeight = -height;  // top row first
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pattern.data(), &info,
                              DIB_RGB_COLORS);
        }
        EndPaint(handle, &paint);
        GdiFlush();
        std::lock_guard lock(mutex);
        ready = true;
        changed.notify_all();
    }

    static LRESULT CALLBACK Procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(handle, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        if (state == nullptr) return DefWindowProcW(handle, message, wParam, lParam);
        switch (message) {
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT:
                state->Paint(handle);
                return 0;
            case WM_LBUTTONDOWN: {
                std::function<void()> work;
                {
                    std::lock_guard lock(state->mutex);
                    work.swap(state->onLeftDown);
                }
                if (work) {
                    work();
                } else {
                    state->Record(
                        {WindowEvent::kLeftDown, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                }
                return 0;
            }
            case WM_LBUTTONDBLCLK:
                state->Record(
                    {WindowEvent::kLeftDoubleClick, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                return 0;
            case WM_KEYDOWN: {
                WindowEvent event;
                event.kind = WindowEvent::kKeyDown;
                event.virtualKey = static_cast<int>(wParam);
                event.scanCode = static_cast<int>((lParam >> 16) & 0xFF);
                state->Record(event);
                return 0;
            }
            case WM_CHAR: {
                WindowEvent event;
                event.kind = WindowEvent::kChar;
                event.character = static_cast<wchar_t>(wParam);
                state->Record(event);
                return 0;
            }
            case kRunWork:
                (*reinterpret_cast<const std::function<void()>*>(lParam))();
                return 0;
            case kBlock: {
                std::unique_lock lock(state->mutex);
                state->stuck = true;
                state->changed.notify_all();
                state->changed.wait(lock, [&] { return !state->blocked; });
                state->stuck = false;
                return 0;
            }
            case WM_DESTROY:
                PostQuitMessage(0);
                return 0;
            default:
                return DefWindowProcW(handle, message, wParam, lParam);
        }
    }

    void Run() {
        static std::once_flag registered;
        std::call_once(registered, [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.style = CS_DBLCLKS;
            windowClass.lpfnWndProc = Procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
            windowClass.lpszClassName = kClassName;
            RegisterClassExW(&windowClass);
        });
        HWND handle =
            CreateWindowExW(0, kClassName, L"kelvane test window", WS_POPUP, setup.position.x,
                            setup.position.y, setup.client.width, setup.client.height, nullptr,
                            nullptr, GetModuleHandleW(nullptr), this);
        {
            std::lock_guard lock(mutex);
            window = handle;
            threadId = GetCurrentThreadId();
        }
        if (handle == nullptr) {
            std::lock_guard lock(mutex);
            ready = true;
            changed.notify_all();
            return;
        }
        ShowWindow(handle, setup.foreground ? SW_SHOW : SW_SHOWNOACTIVATE);
        if (setup.foreground) {
            SetForegroundWindow(handle);
            SetFocus(handle);
        }
        UpdateWindow(handle);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
};

TestWindow::TestWindow(const WindowSetup& setup) : state_(std::make_unique<State>()) {
    state_->setup = setup;
    const int width = setup.client.width;
    const int height = setup.client.height;
    state_->pattern.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state_->pattern[static_cast<std::size_t>(y) * width + x] =
                (std::uint32_t{PatternRed(x, y)} << 16) | (std::uint32_t{PatternGreen(x, y)} << 8) |
                PatternBlue(x, y);
        }
    }
    state_->thread = std::thread([state = state_.get()] { state->Run(); });
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, std::chrono::seconds(10), [&] { return state_->ready; });
}

TestWindow::~TestWindow() {
    Unblock();
    HWND handle = nullptr;
    {
        std::lock_guard lock(state_->mutex);
        handle = state_->window;
    }
    if (handle != nullptr) PostMessageW(handle, WM_CLOSE, 0, 0);
    if (state_->thread.joinable()) state_->thread.join();
}

platform::WindowHandle TestWindow::handle() const {
    std::lock_guard lock(state_->mutex);
    return reinterpret_cast<platform::WindowHandle>(state_->window);
}

int TestWindow::threadId() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->threadId);
}

void TestWindow::RunOnThread(const std::function<void()>& work) {
    SendMessageW(reinterpret_cast<HWND>(handle()), kRunWork, 0, reinterpret_cast<LPARAM>(&work));
}

void TestWindow::OnLeftDown(std::function<void()> work) {
    std::lock_guard lock(state_->mutex);
    state_->onLeftDown = std::move(work);
}

void TestWindow::Block() {
    {
        std::lock_guard lock(state_->mutex);
        state_->blocked = true;
    }
    PostMessageW(reinterpret_cast<HWND>(handle()), kBlock, 0, 0);
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [&] { return state_->stuck; });
}

void TestWindow::Unblock() {
    std::lock_guard lock(state_->mutex);
    state_->blocked = false;
    state_->changed.notify_all();
}

bool TestWindow::WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(state_->mutex);
    while (true) {
        lock.unlock();
        if (done()) return true;
        lock.lock();
        if (std::chrono::steady_clock::now() >= deadline) return false;
        state_->changed.wait_for(lock, std::chrono::milliseconds(20));
    }
}

std::vector<WindowEvent> TestWindow::Events(WindowEvent::Kind kind) const {
    std::lock_guard lock(state_->mutex);
    std::vector<WindowEvent> found;
    for (const WindowEvent& event : state_->events) {
        if (event.kind == kind) found.push_back(event);
    }
    return found;
}

std::string TestWindow::Typed() const {
    std::string typed;
    for (const WindowEvent& event : Events(WindowEvent::kChar)) {
        typed += static_cast<char>(event.character);
    }
    return typed;
}

}  // namespace kelvane::testing
