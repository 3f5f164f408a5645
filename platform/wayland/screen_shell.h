// A surface's life: made full screen on its output, sized as the compositor
// configures it (in the output's own pixels where the saver scales), asked
// back into full screen when taken out of it, and destroyed.
#pragma once

#include "platform/wayland/screen.h"

#include <memory>
#include <string>

namespace platform::wayland {

// Makes the surface on the output, showing the display's frame; its first
// commit asks for the first configure.
std::unique_ptr<Screen> makeScreen(ScreenLinks& links, Output& output, int display,
                                   const std::string& title);

// Destroys all of it; the hold forgets that it was not full screen.
void destroyScreen(Screen& screen);

}  // namespace platform::wayland
