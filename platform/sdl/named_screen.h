// An X display of several screens (":N.0", ":N.1"): SDL's XRandR view lists
// every screen's monitors but makes all its windows on screen 0, whose
// coordinates the others' overlap. Without XRandR it sees the screen that
// DISPLAY names, whole, and makes its window there.
#pragma once

#include <string>

namespace platform::sdl {

// Makes SDL keep to the screen DISPLAY names where the display has more
// than one (its monitors then share one window). Before SDL's video starts.
// False where the X server turned the connection away, with its reason in
// `refusal` (Xlib would print it on every try: SDL tries twice).
bool keepToTheNamedScreen(std::string& refusal);

}  // namespace platform::sdl
