#include "app/forms.h"

#include "ui_main.h"
#include "ui_recipe_strip.h"

// The resources live in a static library, so they are registered by hand.
static void RegisterResources() {
    Q_INIT_RESOURCE(kelvane);
    Q_INIT_RESOURCE(panels);
}

namespace kelvane::app {

namespace {

template <typename Ui>
QWidget* Build() {
    EnsureResources();
    auto* window = new QWidget;
    Ui ui;
    ui.setupUi(window);
    return window;
}

}  // namespace

void EnsureResources() {
    static const bool registered = (RegisterResources(), true);
    (void)registered;
}

QWidget* BuildForm(Form form) {
    switch (form) {
        case Form::kMain:
            return Build<Ui_MainWindow>();
        case Form::kRecipeStrip:
            return Build<Ui_RecipeStripWindow>();
    }
    return nullptr;
}

}  // namespace kelvane::app
