// Stands in for a display's vertical blank where the desktop gives no real
// one: ticks at the display's refresh rate, on a fixed grid so that frames
// keep an even rhythm whatever each one costs.
#pragma once

#include <cstdint>

namespace platform::desktop {

class RefreshClock {
public:
    explicit RefreshClock(int hertz = 60);

    // The next tick strictly after `now` (nanoseconds on the monotonic clock).
    std::int64_t nextTick(std::int64_t now) const;

    // Sleeps until the next tick; never returns at once, so a caller that
    // waits in a loop cannot spin.
    void waitForTick() const;

    std::int64_t period() const { return period_; }

private:
    std::int64_t period_;
    std::int64_t origin_;
};

}  // namespace platform::desktop
