// The loop that alternates between window messages and frames.
#pragma once

#include <cstdint>

// Nonzero while the saver window is active and frames are drawn. Written
// only by the window procedure, from WM_ACTIVATE.
extern std::int32_t isActive;

// Back to the state at program start, for tests that run the saver again.
void resetMainLoop();

// Handles every queued message, then draws a frame or, while inactive,
// sleeps until a message arrives. Returns the quit message's code.
int runMainLoop();

// One frame: upload, wait for device 0's vertical blank, present; first a
// sleep until the refresh is due where that wait does not wait.
void runFrameCycle();
