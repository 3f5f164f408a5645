// What the SDL host is told of its desktop as the program starts.
#pragma once

#include "platform/x11/frame_presenter.h"

#include <string>

namespace platform::sdl {

struct SdlSettings {
    std::string xDisplay;  // the X display's name, "" for none
    std::string waylandDisplay;
    x11::Scaling scaling = x11::Scaling::suited;  // of frames on an X desktop
};

void useSettings(const SdlSettings& settings);
const SdlSettings& sdlSettings();

}  // namespace platform::sdl
