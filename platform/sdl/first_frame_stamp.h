// For measuring start-up: with MAREVO_FIRST_FRAME_STAMP set in the
// environment, the moment the first frame reaches the desktop is written to
// stderr once, as "marevo: first frame at <seconds since the epoch>".
#pragma once

namespace platform::sdl {

void noteFrameShown();

}  // namespace platform::sdl
