// The windows are built at run time from the Qt Designer forms compiled in as
// resources; code reaches a control only through its form name.
#pragma once

#include <QString>
#include <QWidget>

namespace kelvane::app {

// Registers the compiled-in forms, faces and sounds (once).
void EnsureResources();

// The form's top widget, without a parent; null when the form cannot be read.
QWidget* LoadForm(const QString& resourcePath);

// The control named `name` (UTF-8, as in the form) under `root`, or null.
template <typename T = QWidget>
T* Control(const QWidget* root, const char* name) {
    return root->findChild<T*>(QString::fromUtf8(name));
}
template <typename T = QWidget>
T* Control(const QWidget* root, const QString& name) {
    return root->findChild<T*>(name);
}

}  // namespace kelvane::app
