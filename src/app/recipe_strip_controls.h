// The recipe strip window's nine icon boxes, wired by form name to the strip
// logic: pointer moves (with mouse tracking, so no button needs to be held)
// and left-button releases.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>

#include "features/recipe_strip.h"

namespace kelvane::app {

class RecipeStripWindow;

// The icon boxes in icon order: 图片框18, 图片框4, 图片框2, ...
const char* StripIconBoxName(int icon);

class RecipeStripControls : public QObject, private features::StripHost {
    Q_OBJECT
  public:
    explicit RecipeStripControls(RecipeStripWindow& strip);
    const features::RecipeStrip& logic() const { return logic_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CaptureMouse(int icon) override;
    void ReleaseMouse() override;
    int CurrentPage() const override;
    void SetPage(int page) override;
    void SetHeight(int heightPx) override;

    RecipeStripWindow& strip_;
    features::RecipeStrip logic_{*this};
    std::array<QPointer<QWidget>, features::kStripIconCount> icons_{};
    QPointer<QWidget> captured_;
};

}  // namespace kelvane::app
