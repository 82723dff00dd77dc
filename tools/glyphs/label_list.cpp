#include "label_list.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

namespace kelvane::studio {

namespace {

QString Where(const ProposedName& proposal) {
    return QStringLiteral("%1 %2,%3,%4,%5")
        .arg(proposal.place)
        .arg(proposal.box.x1)
        .arg(proposal.box.y1)
        .arg(proposal.box.x2)
        .arg(proposal.box.y2);
}

}  // namespace

LabelList::LabelList(QWidget* parent) : QGroupBox(tr("Proposed names"), parent) {
    setObjectName(QStringLiteral("labelList"));
    table_ = new QTableWidget(0, 2);
    table_->setObjectName(QStringLiteral("labelTable"));
    table_->setHorizontalHeaderLabels({tr("Name"), tr("Where")});
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setMinimumHeight(160);
    acceptButton_ = new QPushButton(tr("Acc&ept"));
    acceptButton_->setObjectName(QStringLiteral("acceptLabelButton"));
    dropButton_ = new QPushButton(tr("&Drop"));
    dropButton_->setObjectName(QStringLiteral("dropLabelButton"));
    acceptAllButton_ = new QPushButton(tr("Accept all (Ctrl+Return)"));
    acceptAllButton_->setObjectName(QStringLiteral("acceptAllButton"));
    // One key for the whole picture, wherever the focus is in the window.
    auto* acceptAllKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    acceptAllKey->setContext(Qt::WindowShortcut);
    connect(acceptAllKey, &QShortcut::activated, this, &LabelList::AcceptAll);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("labelStatus"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(acceptButton_);
    buttons->addWidget(dropButton_);
    buttons->addWidget(acceptAllButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    layout->addWidget(status_);

    connect(acceptButton_, &QPushButton::clicked, this, &LabelList::AcceptCurrent);
    connect(dropButton_, &QPushButton::clicked, this, &LabelList::DropCurrent);
    connect(acceptAllButton_, &QPushButton::clicked, this, &LabelList::AcceptAll);
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0) Q_EMIT rowChosen(row);
    });
}

void LabelList::SetProposals(std::vector<ProposedName> proposals, const QStringList& choices) {
    proposals_ = std::move(proposals);
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(proposals_.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const ProposedName& proposal = proposals_[static_cast<std::size_t>(row)];
        auto* name = new QComboBox;
        name->setEditable(true);
        name->setInsertPolicy(QComboBox::NoInsert);
        name->addItems(choices);
        name->setCurrentIndex(-1);
        name->setEditText(proposal.name);
        name->lineEdit()->setPlaceholderText(tr("refused: choose or type"));
        name->setToolTip(proposal.name.isEmpty() ? proposal.refusal : QString());
        connect(name, &QComboBox::editTextChanged, this, [this] { Q_EMIT changed(); });
        table_->setCellWidget(row, 0, name);
        auto* where = new QTableWidgetItem(Where(proposal));
        where->setToolTip(proposal.refusal);
        table_->setItem(row, 1, where);
    }
    const auto named = std::count_if(proposals_.begin(), proposals_.end(),
                                     [](const ProposedName& p) { return !p.name.isEmpty(); });
    ShowLine(tr("%1 lines found, %2 named, %3 refused")
                 .arg(proposals_.size())
                 .arg(named)
                 .arg(static_cast<qsizetype>(proposals_.size()) - named));
    Q_EMIT changed();
}

QString LabelList::NameAt(int row) const {
    const auto* name = qobject_cast<QComboBox*>(table_->cellWidget(row, 0));
    return name ? name->currentText().trimmed() : QString();
}

void LabelList::Remove(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (const int row : rows) {
        if (row < 0 || row >= static_cast<int>(proposals_.size())) continue;
        table_->removeRow(row);
        proposals_.erase(proposals_.begin() + row);
    }
    Q_EMIT changed();
}

void LabelList::ShowLine(const QString& line) {
    status_->setText(line);
}

void LabelList::AcceptCurrent() {
    const int row = table_->currentRow();
    if (row >= 0) Q_EMIT acceptRequested({row});
}

void LabelList::DropCurrent() {
    const int row = table_->currentRow();
    if (row >= 0) Remove({row});
}

void LabelList::AcceptAll() {
    std::vector<int> rows;
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (!NameAt(row).isEmpty()) rows.push_back(row);
    }
    if (!rows.empty()) Q_EMIT acceptRequested(rows);
}

}  // namespace kelvane::studio
