// The one full-screen window: it never paints, hides the cursor, and turns
// a key press or a mouse movement into the end of the saver.
#pragma once

#include "platform/platform.h"

#include <cstdint>

extern HWND saverWindow;
extern const char saverTitle[];  // class name, window title, failure box caption

// Mouse positions recorded: 0 until the first WM_MOUSEMOVE, then 1 for good.
extern std::int32_t mouseMoveCount;
// The first position reported; later moves are compared with it.
extern POINT mouseOrigin;

// Back to the state at program start (no window, no mouse moves seen), for
// tests that run the saver again.
void resetSaverWindow();

// Registers the class, creates the popup over the primary screen and shows
// it with showCommand. False when the window could not be created.
bool createSaverWindow(HINSTANCE instance, int showCommand);

LRESULT CALLBACK saverWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Drops one pending WM_MOUSEMOVE: the one the mode change leaves behind
// must not become the origin.
void discardPendingMouseMove();
