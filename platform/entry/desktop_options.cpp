#include "platform/entry/desktop_options.h"

#include <cstdlib>

namespace platform::entry {
namespace {

std::string textOf(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

DesktopOptions readDesktopOptions() {
    DesktopOptions options;
    options.scaling = desktop::scalingNamed(std::getenv("MAREVO_PRESENT"));
    options.stampFrames = std::getenv("MAREVO_FIRST_FRAME_STAMP") != nullptr;
    options.xDisplay = textOf("DISPLAY");
    options.xAuthority = textOf("XAUTHORITY");
    options.waylandDisplay = textOf("WAYLAND_DISPLAY");
    options.waylandSocket = textOf("WAYLAND_SOCKET");
    options.desktop = textOf("MAREVO_DESKTOP");
    if (const char* window = std::getenv("XSCREENSAVER_WINDOW")) options.daemonWindow = window;
    return options;
}

}  // namespace platform::entry
