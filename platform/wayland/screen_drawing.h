// Drawing a surface: its buffers brought up to its display's frame and
// handed to the compositor, paced by its frame callbacks.
#pragma once

#include "platform/wayland/display_contents.h"
#include "platform/wayland/screen.h"

namespace platform::wayland {

// Where the frame lies on the surface, told to the compositor; every
// buffer is drawn whole next.
void placeFrame(Screen& screen, const DisplayContent& content);

// Adds the damage of a present (all of it for a frame whose palette
// changed) to what the surface has not handed over yet.
void addDamage(Screen& screen, const DisplayContent& content,
               const std::vector<pixels::Area>& bands);

// Hands the display's content to the compositor if the surface can take it
// now; returns whether it did. A surface with nothing new asks for a frame
// callback all the same: still paced by the compositor.
bool handOver(Screen& screen, DisplayContent& content);

// Whether the surface can take a frame now: the compositor has shown the
// last one and a buffer is free.
bool ready(const Screen& screen);

// Whether the surface waits for a frame callback that has not come for a
// while: the compositor does not show it.
bool stalled(const Screen& screen);

// Lets go of what drawing holds (the pending callback, the buffers).
void releaseDrawing(Screen& screen);

}  // namespace platform::wayland
