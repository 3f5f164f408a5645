#include "platform/host/host.h"

// Not traced: the effect reads the clock twice a frame, and the log would
// drown in it.
DWORD WINAPI timeGetTime() { return platform::host().milliseconds(); }
