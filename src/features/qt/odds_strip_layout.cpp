#include "features/qt/odds_strip_layout.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "features/shop_odds.h"
#include "text/gbk.h"

namespace kelvane::features {

namespace {

// Some room beside the widest value, so that no edge pixel of it touches
// the label's border.
constexpr int kSpareWidth = 4;

QLabel* Find(QWidget* window, const char* name) {
    return window->findChild<QLabel*>(QString::fromUtf8(name));
}

}  // namespace

void FitOddsStrip(QWidget* window) {
    QLabel* heads = window ? Find(window, "透明标签_卡牌几率") : nullptr;
    if (!heads) return;
    heads->ensurePolished();
    const QString headText = heads->text();
    const QFontMetrics headMetrics = heads->fontMetrics();
    const int textLeft = heads->x() + heads->contentsRect().left() + std::max(heads->indent(), 0);
    int searchFrom = 0;
    for (int tier = 1; tier <= static_cast<int>(kOddsLabels.size()); ++tier) {
        QLabel* value = Find(window, kOddsLabels[tier - 1]);
        const QString head = QString::number(tier) + QString::fromUtf8("费");
        const int at = headText.indexOf(head, searchFrom);
        if (!value || at < 0) continue;
        searchFrom = at + head.size();
        const int headLeft = textLeft + headMetrics.horizontalAdvance(headText.left(at));
        const int headCentre = headLeft + headMetrics.horizontalAdvance(head) / 2;

        value->ensurePolished();
        const QFontMetrics metrics = value->fontMetrics();
        int widest = metrics.horizontalAdvance(QStringLiteral("-"));
        for (const OddsRow& row : OddsTable()) {
            const std::string& cell = row.cells[tier - 1];
            widest =
                std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(text::Utf8(cell))));
        }
        const int width = std::max(value->width(), widest + kSpareWidth);
        const int height = std::max(value->height(), metrics.height());
        value->setGeometry(headCentre - width / 2, value->y(), width, height);
        value->setAlignment(Qt::AlignCenter);
    }
}

}  // namespace kelvane::features
