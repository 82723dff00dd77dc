// The odds strip's value labels fitted to the labels' font: the form's
// 24-pixel labels cut "25%" short in many fonts, and the heads are one label
// whose spacing follows the font. Each value label is centred under its
// "N费" head and made wide enough for every value of the odds table; the
// panel and the heads stay where the form puts them.
#pragma once

class QWidget;

namespace kelvane::features {

void FitOddsStrip(QWidget* window);

}  // namespace kelvane::features
