// kelvane-shop: the practice shop.
//
//   kelvane-shop [--font FILE] [--pixel-size N] [--roster FILE] [--scenario FILE] [--seed N]
//                [--mono] [--render FILE.png]
//
// The font defaults to /usr/share/fonts/truetype/wqy/wqy-microhei.ttc at 16
// pixels (Debian's fonts-wqy-microhei). The shop draws its text as a game
// does: grey levels with a shadow, placed between pixels, on card plates
// whose brightness and name places vary from card to card, a new look
// whenever a card is filled (and a new start for the level and item lines),
// drawn from the generator that --seed starts (see shop_scene.h). --mono
// draws the plain picture instead: monochrome text in fixed places, which a
// dictionary made by kelvane-ocr mkdict from the same font reads exactly.
//
// Commands, one per line (UTF-8), come from the scenario file first and then
// from standard input:
//   roster NAME...          the names the key D rerolls from
//   shop A B C D E          the five cards; "-" leaves a card empty
//   level N                 shows "N级"
//   item [NAME]             shows an item name; no name clears it
//   echo [TEXT]             prints TEXT once everything before it is on screen
//   quit
// A double click on a card buys it (the card empties) and prints
// "bought NAME"; the key D rerolls and prints "reroll". A bad command is
// reported on stderr and changes nothing.
//
// --render FILE.png opens no display: the shop runs the scenario and the
// commands of standard input up to its end or quit, writes the scene it
// would show to FILE.png (1920 x 1080) and exits 0.
//
// Bad options, an unreadable font, roster or scenario, no X display or a
// picture that cannot be written give one line on stderr and exit 2.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "ocr/font_render.h"
#include "ocr/png_io.h"
#include "shop/shop_scene.h"
#include "shop/shop_state.h"
#include "shop/shop_window.h"

namespace {

using namespace kelvane;

constexpr int kExitBadInput = 2;
volatile std::sig_atomic_t stopRequested = 0;

int Fail(const std::string& message) {
    std::cerr << "kelvane-shop: " << message << std::endl;
    return kExitBadInput;
}

void Say(const std::string& line) {
    std::cout << line << std::endl;  // flushed at once: tests and scripts wait for it
}

struct Options {
    std::string font = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    int pixelSize = 16;
    std::string roster;
    std::string scenario;
    unsigned seed = std::random_device{}();
    bool mono = false;
    std::string render;  // empty: show the window
};

bool ParseNumber(const std::string& text, long low, long high, long& value) {
    const char* end = text.data() + text.size();
    auto [next, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && next == end && value >= low && value <= high;
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--mono") {
            options.mono = true;
            continue;
        }
        if (i + 1 >= argc) {
            error = "option '" + option + "' needs a value";
            return false;
        }
        const std::string value = argv[++i];
        long number = 0;
        if (option == "--font") {
            options.font = value;
        } else if (option == "--pixel-size") {
            if (!ParseNumber(value, 4, 200, number)) {
                error = "--pixel-size needs a whole number from 4 to 200";
                return false;
            }
            options.pixelSize = static_cast<int>(number);
        } else if (option == "--roster") {
            options.roster = value;
        } else if (option == "--scenario") {
            options.scenario = value;
        } else if (option == "--render") {
            options.render = value;
        } else if (option == "--seed") {
            if (!ParseNumber(value, 0, 4294967295L, number)) {
                error = "--seed needs a whole number";
                return false;
            }
            options.seed = static_cast<unsigned>(number);
        } else {
            error = "unknown option '" + option + "'";
            return false;
        }
    }
    return true;
}

// The shop's state and drawing; without a window it draws only when asked
// for its picture.
class Shop {
  public:
    Shop(shop::ShopWindow* window, ocr::FontRenderer& font, unsigned seed, bool mono)
        : window_(window),
          font_(font),
          random_(seed),
          style_(mono ? shop::SceneStyle::Mono : shop::SceneStyle::Game) {
        state.varyLooks = !mono;
    }

    shop::ShopState state;

    // False once the shop should end.
    bool Run(const std::string& line) {
        const shop::Command command = shop::ParseCommand(line);
        switch (command.kind) {
            case shop::CommandKind::Invalid:
                std::cerr << "kelvane-shop: " << command.error << std::endl;
                return true;
            case shop::CommandKind::Quit:
                return false;
            case shop::CommandKind::Nothing:
                return true;
            case shop::CommandKind::Echo:
                Say(command.text);  // every earlier command is drawn by now
                return true;
            default:
                shop::Apply(command, state, random_);
                Draw();
                return true;
        }
    }

    bool Handle(const shop::ShopEvents& events) {
        for (const auto& [x, y] : events.doubleClicks) {
            const std::string name = shop::Buy(state, shop::CardAt(x, y));
            if (name.empty()) continue;
            Draw();
            Say("bought " + name);
        }
        for (int i = 0; i < events.rerollKeys; ++i) {
            shop::Reroll(state, random_);
            Draw();
            Say("reroll");
        }
        return !events.closed;
    }

    void Draw() {
        if (window_ == nullptr) return;
        shop::DrawScene(state, font_, picture_, style_);
        window_->Show(picture_);  // waits until the server has it
    }

    const ocr::BgrPicture& Picture() {
        shop::DrawScene(state, font_, picture_, style_);
        return picture_;
    }

  private:
    shop::ShopWindow* window_;
    ocr::FontRenderer& font_;
    std::mt19937 random_;
    shop::SceneStyle style_;
    ocr::BgrPicture picture_;
};

// --render: the scenario, then standard input to its end or quit, drawn
// into a picture file.
int Render(Shop& shop, const std::vector<std::string>& scenario, const std::string& path) {
    bool running = true;
    for (const std::string& line : scenario) {
        if (!(running = shop.Run(line))) break;
    }
    for (std::string line; running && std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        running = shop.Run(line);
    }
    std::string error;
    if (!ocr::WritePng(path, shop.Picture(), error)) return Fail(error);
    return 0;
}

void OnStopSignal(int) {
    stopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) return Fail(error);

    auto font = ocr::FontRenderer::Open(options.font, options.pixelSize, error);
    if (!font) return Fail(error);
    std::vector<shop::Champion> roster;
    if (!options.roster.empty()) {
        auto read = shop::ReadRoster(options.roster);
        if (!read) return Fail("cannot read roster " + options.roster);
        roster = std::move(*read);
    }
    std::vector<std::string> scenario;
    if (!options.scenario.empty()) {
        std::ifstream file(options.scenario);
        if (!file) return Fail("cannot read scenario " + options.scenario);
        for (std::string line; std::getline(file, line);) scenario.push_back(line);
    }

    if (!options.render.empty()) {
        Shop shop(nullptr, *font, options.seed, options.mono);
        shop.state.roster = std::move(roster);
        return Render(shop, scenario, options.render);
    }

    auto window = shop::ShopWindow::Open(shop::kScreenWidth, shop::kScreenHeight, error);
    if (!window) return Fail(error);

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The stop signals wait, blocked, until the loop sleeps in ppoll, which
    // lets them in: one that came while the shop was drawing would otherwise
    // be handled before a poll without end and never seen.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigset_t sleepMask;
    sigprocmask(SIG_BLOCK, &stopSignals, &sleepMask);

    Shop shop(window.get(), *font, options.seed, options.mono);
    shop.state.roster = std::move(roster);
    shop.Draw();
    for (const std::string& line : scenario) {
        if (!shop.Run(line)) return 0;
    }

    bool inputOpen = true;
    std::string pending;
    while (stopRequested == 0) {
        if (!shop.Handle(window->TakeEvents())) break;
        if (window->EventsQueued()) continue;
        pollfd descriptors[2] = {{window->ConnectionFd(), POLLIN, 0}, {0, POLLIN, 0}};
        const int ready = ppoll(descriptors, inputOpen ? 2 : 1, nullptr, &sleepMask);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Fail("waiting for events failed");
        }
        if (inputOpen && (descriptors[1].revents & (POLLIN | POLLHUP)) != 0) {
            char buffer[4096];
            const ssize_t length = read(0, buffer, sizeof buffer);
            if (length <= 0) {
                // End of input leaves the shop open until quit or close.
                inputOpen = false;
                if (!pending.empty() && !shop.Run(pending)) break;
                continue;
            }
            pending.append(buffer, static_cast<std::size_t>(length));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (!shop.Run(line)) return 0;
            }
        }
    }
    return 0;
}
