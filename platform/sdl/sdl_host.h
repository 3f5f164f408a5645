// The real desktop through SDL2: full-screen windows of our own.
#pragma once

#include "platform/host/host.h"

namespace platform::sdl {

Host& sdlHost();

}  // namespace platform::sdl
