#include "ui/qt_app.h"

#include <unistd.h>
#include <QImage>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace kelvane::testing {

namespace {

[[maybe_unused]] std::string DisplayFromState(const char* stateFile) {
    std::ifstream in(stateFile);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("display=", 0) == 0) return line.substr(8);
    return {};
}

}  // namespace

QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "kelvane-ui-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of static tests may outlive main().
    static QApplication* application = nullptr;
    if (!application) {
#ifdef KELVANE_UI_XVFB_STATE
        setenv("DISPLAY", DisplayFromState(KELVANE_UI_XVFB_STATE).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
#else
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
        application = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    return *application;
}

std::filesystem::path FreshFolder(const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kelvane-ui-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void WritePicture(const std::filesystem::path& file, unsigned rgb) {
    std::filesystem::create_directories(file.parent_path());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor::fromRgb(rgb));
    picture.save(QString::fromStdString(file.string()), "PNG");
}

}  // namespace kelvane::testing
