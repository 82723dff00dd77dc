#include "app/form_loader.h"

#include <QFile>
#include <QUiLoader>

// The resources live in a static library, so they are registered by hand.
static void RegisterResources() {
    Q_INIT_RESOURCE(kelvane);
    Q_INIT_RESOURCE(panels);
}

namespace kelvane::app {

void EnsureResources() {
    static const bool registered = (RegisterResources(), true);
    (void)registered;
}

QWidget* LoadForm(const QString& resourcePath) {
    EnsureResources();
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QUiLoader loader;
    return loader.load(&file, nullptr);
}

}  // namespace kelvane::app
