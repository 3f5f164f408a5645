// Turns the desktop's events into the layer's input: keys, pointer moves in
// the saver window's client coordinates, buttons, the wheel, focus changes
// and close requests. Exposed or resized windows are redrawn on the way.
#pragma once

namespace platform::sdl {

// Hands on every pending event without waiting.
void pumpEvents();

// Waits until at least one event has reached the layer as input.
void waitForEvents();

// The desktop cannot be reached (or no longer can): asks the program to
// close, once, as when the desktop's session ends.
void desktopGone();

}  // namespace platform::sdl
