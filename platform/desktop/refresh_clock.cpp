/*
 * Sleeps until whole periods counted from construction, so a late caller skips missed ticks and
 * stays on the grid.
 */
#include "platform/desktop/refresh_clock.h"

#include "platform/desktop/monotonic_clock.h"

#include <cerrno>
#include <ctime>

namespace platform::desktop {

// A rate of zero or less counts as 60 Hz, a period of 16,666,666 ns.
RefreshClock::RefreshClock(int hertz)
    : period_(1'000'000'000 / (hertz > 0 ? hertz : 60)), origin_(monotonicNanoseconds()) {}

std::int64_t RefreshClock::nextTick(std::int64_t now) const {
    if (now < origin_) return origin_;
    // The + 1 keeps the tick strictly later: with origin 0 and period 10, both 20 and 29 give 30.
    return origin_ + ((now - origin_) / period_ + 1) * period_;
}

void RefreshClock::waitForTick() const {
    const std::int64_t deadline = nextTick(monotonicNanoseconds());
    timespec until{static_cast<time_t>(deadline / 1'000'000'000),
                   static_cast<long>(deadline % 1'000'000'000)};
    // The deadline is absolute, so sleeping again after a signal does not lengthen the wait.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace platform::desktop
