#include "app/recipe_strip_controls.h"

#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include "app/forms.h"
#include "app/recipe_strip_window.h"

namespace kelvane::app {

namespace {

constexpr std::array<const char*, features::kStripIconCount> kIconBoxes{
    "图片框18", "图片框4", "图片框2",  "图片框6", "图片框16",
    "图片框14", "图片框8", "图片框12", "图片框10"};

}  // namespace

const char* StripIconBoxName(int icon) {
    return icon >= 0 && icon < features::kStripIconCount
               ? kIconBoxes[static_cast<std::size_t>(icon)]
               : "";
}

RecipeStripControls::RecipeStripControls(RecipeStripWindow& strip) : strip_(strip) {
    QWidget* window = strip_.window();
    if (!window) return;
    for (std::size_t k = 0; k < icons_.size(); ++k) {
        QWidget* icon = Control(window, kIconBoxes[k]);
        if (!icon) continue;
        icon->setMouseTracking(true);
        icon->installEventFilter(this);
        icons_[k] = icon;
    }
    // The pointer turns the pages; a row of tabs would only push the ninth
    // recipe row out of the unfolded window.
    if (auto* pages = Control<QTabWidget>(window, "选择夹1"))
        if (auto* tabs = pages->findChild<QTabBar*>()) tabs->hide();
}

bool RecipeStripControls::eventFilter(QObject* watched, QEvent* event) {
    int icon = -1;
    for (std::size_t k = 0; k < icons_.size(); ++k)
        if (icons_[k] == watched) icon = static_cast<int>(k);
    if (icon < 0) return QObject::eventFilter(watched, event);
    const QWidget* box = icons_[static_cast<std::size_t>(icon)];
    if (event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        logic_.PointerMoved(icon, at.x(), at.y(), box->width(), box->height());
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        logic_.LeftReleased(icon);
    }
    return QObject::eventFilter(watched, event);
}

void RecipeStripControls::CaptureMouse(int icon) {
    QWidget* box = icons_[static_cast<std::size_t>(icon)];
    if (!box) return;
    box->grabMouse();
    captured_ = box;
}

void RecipeStripControls::ReleaseMouse() {
    if (captured_) captured_->releaseMouse();
    captured_ = nullptr;
}

int RecipeStripControls::CurrentPage() const {
    const QWidget* window = strip_.window();
    const auto* pages = window ? Control<QTabWidget>(window, "选择夹1") : nullptr;
    return pages ? pages->currentIndex() : -1;
}

void RecipeStripControls::SetPage(int page) {
    QWidget* window = strip_.window();
    if (auto* pages = window ? Control<QTabWidget>(window, "选择夹1") : nullptr)
        pages->setCurrentIndex(page);
}

void RecipeStripControls::SetHeight(int heightPx) {
    if (QWidget* window = strip_.window()) window->resize(window->width(), heightPx);
}

}  // namespace kelvane::app
