#include "app/recipe_strip_window.h"

#include <QTabWidget>

#include "app/forms.h"
#include "app/overlay_window.h"

namespace kelvane::app {

RecipeStripWindow::RecipeStripWindow() {
    window_ = BuildForm(Form::kRecipeStrip);
    if (!window_) return;
    window_->setWindowFlags(OverlayWindowFlags());
    window_->hide();
}

RecipeStripWindow::~RecipeStripWindow() {
    Destroy();
}

void RecipeStripWindow::Created(int overlayLeft, int topBarHeight) {
    if (!window_) return;
    Place(overlayLeft, topBarHeight);
    if (auto* pages = Control<QTabWidget>(window_, "选择夹1"))
        pages->setCurrentIndex(kStripFoldedPage);
    window_->resize(window_->width(), kStripFoldedHeight);
}

void RecipeStripWindow::Place(int overlayLeft, int topBarHeight) {
    if (window_) window_->move(overlayLeft, topBarHeight);
}

void RecipeStripWindow::Destroy() {
    delete window_.data();
}

}  // namespace kelvane::app
