// The windows are built from the Qt Designer forms, compiled into the program
// by uic; code reaches a control only through its form name.
#pragma once

#include <QString>
#include <QWidget>

namespace kelvane::app {

// Registers the compiled-in faces, panels and sounds (once).
void EnsureResources();

enum class Form { kMain, kRecipeStrip };

// The form's top widget, without a parent.
QWidget* BuildForm(Form form);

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
