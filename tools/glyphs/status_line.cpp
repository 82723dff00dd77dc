#include "status_line.h"

#include <cstdio>

namespace kelvane::studio {

void ShowStatus(QLabel* label, const QString& line) {
    label->setText(line);
}

void ReportStatus(QLabel* label, const QString& line) {
    ShowStatus(label, line);
    QString oneLine = line;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    std::fprintf(stderr, "kelvane-glyphs: %s\n", oneLine.toUtf8().constData());
    std::fflush(stderr);
}

}  // namespace kelvane::studio
