/*
 * Prints the wall-clock time of the first call, if the environment asks.
 */
#include "platform/sdl/first_frame_stamp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform::sdl {

void noteFrameShown() {
    static bool stamped = false;
    if (stamped) return;
    // Set before the environment check, so later frames skip that lookup too.
    stamped = true;
    if (!std::getenv("MAREVO_FIRST_FRAME_STAMP")) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "marevo: first frame at %lld.%06ld\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec / 1000);
}

}  // namespace platform::sdl
