// Opening a connection to an X display with the server's own reason when it
// turns the client away. Xlib writes that reason ("Authorization required,
// but no authorization protocol specified", "Invalid MIT-MAGIC-COOKIE-1
// key") to stderr itself, each time a connection is tried, with a blank
// line after it; here it is taken in instead, for the program's one line.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace platform::x11 {

// XOpenDisplay(name); on failure `refusal` holds what the server said, on
// one line, or is empty where it said nothing (no server there). Where
// stderr cannot be taken aside (no descriptors left), Xlib writes as usual.
Display* openDisplay(const char* name, std::string& refusal);

}  // namespace platform::x11
