// Keeps the frames to the display's refresh where the vertical-blank wait
// does not wait. Some platforms return from it at once (Wine's DirectDraw);
// the main loop would then render and present without pause, burning a
// processor core or more for frames nobody sees. There the platform's own
// timer paces the frames instead: at most one per refresh period.
#pragma once

#include "platform/platform.h"

// The frame cycle's first step. Where the vertical-blank wait has been seen
// to return at once, sleeps until the next refresh is due, so the frame is
// rendered and shown right after; elsewhere does nothing at all.
void sleepUntilRefreshDue();

// Waits for the start of the device's vertical blank, as
// WaitForVerticalBlank does, and reads the clock after it to find out
// whether the wait waits.
void waitForRefresh(LPDIRECTDRAW7 device);

// Forgets what was learnt about the wait (a fresh run in tests).
void resetRefreshPacing();
