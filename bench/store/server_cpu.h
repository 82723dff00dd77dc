// The CPU time a server process has spent so far, for the store benchmarks.
#pragma once

#include <time.h>

namespace kelvane::bench {

// User and system time of every thread of process `pid`, in ms, to the
// nanosecond (/proc's ticks of 10 ms are as much as a small run's idle
// time); 0 when it cannot be read.
inline double ServerCpuMs(int pid) {
    clockid_t clock;
    timespec time{};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &time) != 0) return 0;
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_nsec) / 1e6;
}

}  // namespace kelvane::bench
