// The layer's host in a web page: one display, the page's canvas, showing
// 640 x 480 frames; the page's animation frames as the vertical blank, its
// monotonic clock as the millisecond clock, and its key, pointer and
// visibility events as input (see page_calls.h).
#pragma once

#include "platform/host/host.h"

namespace platform::web {

Host& webHost();

}  // namespace platform::web
