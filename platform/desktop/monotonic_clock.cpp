#include "platform/desktop/monotonic_clock.h"

#include <ctime>

namespace platform::desktop {

std::int64_t monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::uint32_t milliseconds() {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(monotonicNanoseconds()) /
                                      1'000'000);
}

}  // namespace platform::desktop
