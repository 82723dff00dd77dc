// The names proposed for the lines of a picture, each to accept, correct
// (from the texts the overlay looks for, or typed) or drop; one key accepts
// every line that has a name. It only lists: the window learns what is
// accepted.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <vector>

#include "name_proposer.h"

namespace kelvane::studio {

class LabelList : public QGroupBox {
    Q_OBJECT

  public:
    explicit LabelList(QWidget* parent = nullptr);

    void SetProposals(std::vector<ProposedName> proposals, const QStringList& choices);
    const std::vector<ProposedName>& proposals() const { return proposals_; }
    // The name of a row as it stands now: proposed or corrected.
    QString NameAt(int row) const;
    // Takes rows off the list (they were learned, or dropped).
    void Remove(std::vector<int> rows);
    void ShowLine(const QString& line);

  Q_SIGNALS:
    // Rows to learn, ascending.
    void acceptRequested(const std::vector<int>& rows);
    void rowChosen(int row);
    // The rows or their names changed.
    void changed();

  private:
    void AcceptCurrent();
    void DropCurrent();
    void AcceptAll();

    std::vector<ProposedName> proposals_;
    QTableWidget* table_;
    QPushButton* acceptButton_;
    QPushButton* dropButton_;
    QPushButton* acceptAllButton_;
    QLabel* status_;
};

}  // namespace kelvane::studio
