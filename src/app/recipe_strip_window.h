// The second window: the recipe strip from forms/recipe_strip.ui, 547 wide,
// frameless and topmost like the overlay but not colour-keyed. It is loaded
// hidden and hangs under the overlay's top bar; its pages belong to the
// recipe features.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kelvane::app {

inline constexpr int kStripFoldedHeight = 62;
inline constexpr int kStripFoldedPage = 9;

class RecipeStripWindow : public QObject {
    Q_OBJECT
  public:
    RecipeStripWindow();
    ~RecipeStripWindow() override;

    // Null when the form could not be loaded or after Destroy().
    QWidget* window() const { return window_; }
    // Its created event: placed under the top bar, page 9, height 62.
    void Created(int overlayLeft, int topBarHeight);
    // Left at the overlay's left; top at the top bar's height, not added to
    // the overlay's top.
    void Place(int overlayLeft, int topBarHeight);
    void Destroy();

  private:
    QPointer<QWidget> window_;
};

}  // namespace kelvane::app
