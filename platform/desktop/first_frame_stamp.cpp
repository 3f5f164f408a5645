#include "platform/desktop/first_frame_stamp.h"

#include "platform/desktop/say.h"

#include <ctime>

namespace platform::desktop {
namespace {

bool measuring = false;
long long framesShown = 0;
timespec lastShown{};

}  // namespace

void stampFrames(bool wanted) { measuring = wanted; }

void noteFrameShown() {
    if (!measuring) return;
    clock_gettime(CLOCK_REALTIME, &lastShown);
    if (framesShown++ == 0)
        say("first frame at %lld.%06ld", static_cast<long long>(lastShown.tv_sec),
            lastShown.tv_nsec / 1000);
}

void reportFramesShown() {
    if (!measuring || framesShown == 0) return;
    say("%lld frames shown, the last at %lld.%06ld", framesShown,
        static_cast<long long>(lastShown.tv_sec), lastShown.tv_nsec / 1000);
}

}  // namespace platform::desktop
