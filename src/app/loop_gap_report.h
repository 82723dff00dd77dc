// For the benchmarks (bench/parts/stall.sh): with KELVANE_REPORT_LOOP_GAPS set,
// a 10 ms timer of the window's thread measures how long the event loop went
// without turning, and once a second prints the longest gap of that second as
// "loop_gap EPOCH_MS GAP_MS" on standard output. A gap is printed when the
// loop turns again, so a freeze shows up as one long gap after it ends.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace kelvane::app {

class LoopGapReport : public QObject {
    Q_OBJECT
  public:
    explicit LoopGapReport(QObject* parent);
    // A report when the variable is set, else null.
    static LoopGapReport* StartIfAsked(QObject* parent);

  private:
    void Tick();

    QTimer timer_;
    QElapsedTimer sinceTick_;
    QElapsedTimer sincePrint_;
    qint64 longestMs_ = 0;
};

}  // namespace kelvane::app
