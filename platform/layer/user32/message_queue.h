// The thread's one message queue: posted messages and input in arrival
// order, and the quit flag, whose WM_QUIT comes out only when no other
// message matches.
#pragma once

#include "platform/api/win32.h"

#include <cstdint>

namespace platform::user32 {

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void postQuit(int exitCode);

// The first message that passes the filters, removed from the queue when
// asked. False when none.
bool take(MSG& msg, HWND window, UINT filterMin, UINT filterMax, bool remove);

// How many messages have arrived, and how many had arrived when the
// program last looked at the queue: WaitMessage waits for a newer one.
std::uint64_t arrivals();
// A message sent from outside (activation) wakes a waiting program too.
void noteArrival();
std::uint64_t arrivalsSeen();

void resetQueue();

}  // namespace platform::user32
