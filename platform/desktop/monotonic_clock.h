// The one clock every desktop host reads: monotonic, never set back.
#pragma once

#include <cstdint>

namespace platform::desktop {

std::int64_t monotonicNanoseconds();
std::int64_t monotonicMilliseconds();

// The layer's timeGetTime: milliseconds of the same clock, wrapping at 2^32.
std::uint32_t milliseconds();

}  // namespace platform::desktop
