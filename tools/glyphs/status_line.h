// One-line statuses of the studio. Those of actions (a dictionary opened or
// saved, a sample learned, anything that failed) are also written to
// standard error as "kelvane-glyphs: LINE", so a script can follow what the
// studio did; the live ones that change with every key stay in the window.
#pragma once

#include <QLabel>
#include <QString>

namespace kelvane::studio {

void ShowStatus(QLabel* label, const QString& line);
void ReportStatus(QLabel* label, const QString& line);

}  // namespace kelvane::studio
