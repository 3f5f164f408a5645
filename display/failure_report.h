// The one message the user can ever see: why the displays could not be set up.
#pragma once

#include "platform/platform.h"

// The failure box's caption; the window's owner sets it to the saver's title.
extern LPCSTR failureCaption;

// Back to the state at program start, for tests that run the saver again.
void resetFailureReport();

// Shows text in a box owned by window, then destroys the window. The caller
// releases the devices first: no display stays in exclusive mode under the box.
void reportFailure(HWND window, LPCSTR text);
