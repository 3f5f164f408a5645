// What the SDL host was told of its desktop as the program started: the
// options its factory (makeSdlHost) was handed, for the host's files to
// read. One SDL host a process: SDL's video is the process's.
#pragma once

#include "platform/desktop/desktop_options.h"

namespace platform::sdl {

using SdlSettings = desktop::DesktopOptions;

// Set by makeSdlHost alone.
void useSettings(const SdlSettings& settings);
const SdlSettings& sdlSettings();

}  // namespace platform::sdl
