// The X desktop going away under the saver: the connection broken (the
// server ended, or killed the saver's client), or the saver's window
// destroyed by another program. Either ends the process at once with exit
// status 2 and one line on stderr saying why. Nothing more is asked of the
// server on the way out: the atexit handlers that would close windows on
// the dead connection (and wait for ever for its answer) never run, and the
// server frees whatever was left of ours when the connection closes.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <functional>

namespace platform::sdl {

// Whether an X resource is one of the saver's windows, or drawing made
// onto one.
using OwnResource = std::function<bool(unsigned long)>;

// Replaces Xlib's handlers, whose ends go through exit() and the atexit
// handlers: a broken connection, and the errors on a window of ours that
// is gone (those on another program's window that went are no loss).
void endWithTheXDesktop(OwnResource ours);

// Ends the process as above where the X desktop cannot show the saver's
// frames at all, with the reason.
[[noreturn]] void endForUnusableDesktop(Display* display, const char* why);

// Watches the X events SDL passes on (SDL_SYSWMEVENT) for the destruction
// of one of the saver's windows.
void noteXEvent(const SDL_SysWMmsg& message);

}  // namespace platform::sdl
