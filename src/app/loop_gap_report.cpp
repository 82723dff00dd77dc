#include "app/loop_gap_report.h"

#include <QDateTime>
#include <algorithm>
#include <cstdio>

namespace kelvane::app {

namespace {

constexpr int kTickMs = 10;
constexpr qint64 kPrintPeriodMs = 1000;

}  // namespace

LoopGapReport::LoopGapReport(QObject* parent) : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &LoopGapReport::Tick);
    sinceTick_.start();
    sincePrint_.start();
    timer_.start(kTickMs);
}

LoopGapReport* LoopGapReport::StartIfAsked(QObject* parent) {
    if (!qEnvironmentVariableIsSet("KELVANE_REPORT_LOOP_GAPS")) return nullptr;
    return new LoopGapReport(parent);
}

void LoopGapReport::Tick() {
    longestMs_ = std::max(longestMs_, sinceTick_.restart());
    if (sincePrint_.elapsed() < kPrintPeriodMs) return;
    sincePrint_.restart();
    std::printf("loop_gap %lld %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                static_cast<long long>(longestMs_));
    std::fflush(stdout);
    longestMs_ = 0;
}

}  // namespace kelvane::app
