// Puts the frame for the current time into every display's work surface.
#pragma once

#include "effect/frame_types.h"

// The render target when there is not exactly one display: rendered once,
// then copied to each. Also where a frame waits for a work surface whose
// rows are not 640 bytes apart.
extern FrameBuffer SharedFrame;

// A work surface that cannot be locked misses this frame and keeps its last one.
void uploadFrame();
