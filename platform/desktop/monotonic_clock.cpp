/*
 * Reads the system's monotonic clock in nanoseconds and derives both millisecond forms from that
 * one reading.
 */
#include "platform/desktop/monotonic_clock.h"

#include <ctime>

namespace platform::desktop {

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t monotonicMilliseconds() { return monotonicNanoseconds() / 1'000'000; }

// The cast keeps the low 32 bits, so 4,294,967,296 ms reads as 0.
std::uint32_t milliseconds() { return static_cast<std::uint32_t>(monotonicMilliseconds()); }

}  // namespace platform::desktop
