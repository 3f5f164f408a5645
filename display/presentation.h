// Shows the work surfaces, paced by device 0's vertical blank.
#pragma once

// Returns when device 0's display begins its vertical blank.
void waitForVerticalBlank();

// Blits (2, 2)-(638, 478) of every work surface onto its display, restoring
// lost surfaces; a display that cannot be shown now is tried next frame.
void presentFrame();
