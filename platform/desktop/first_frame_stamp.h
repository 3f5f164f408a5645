// For measuring: once stampFrames(true) was called (the saver does where
// MAREVO_FIRST_FRAME_STAMP is set in its environment), the moment the first
// frame reaches the desktop is written to stderr once, as "marevo: first frame at <seconds since
// the epoch>", and as the saver ends, "marevo: <N> frames shown, the last at <seconds since the
// epoch>".
#pragma once

namespace platform::desktop {

void stampFrames(bool wanted);

void noteFrameShown();

// Writes the count of frames shown (where measuring).
void reportFramesShown();

}  // namespace platform::desktop
