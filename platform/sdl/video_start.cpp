#include "platform/sdl/video_start.h"

#include "platform/sdl/sdl_settings.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::sdl {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// SDL falls back to drivers that draw into memory only; for a screen saver
// that is no desktop at all.
bool showsAnything(const std::string& driver) { return driver != "offscreen" && driver != "dummy"; }

}  // namespace

bool startVideo() {
    const std::string x11 = sdlSettings().xDisplay;
    const std::string wayland = sdlSettings().waylandDisplay;
    const bool chosenByUser = !environment("SDL_VIDEODRIVER").empty();
    std::string failure;
    if (chosenByUser) {
        failure = "cannot start the video driver " + environment("SDL_VIDEODRIVER");
    } else if (!x11.empty()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        failure = "cannot open display " + x11;
    } else if (!wayland.empty()) {
        failure = "cannot connect to Wayland display " + wayland;
        // The Wayland library would say this itself, in its own words.
        if (wayland[0] != '/' && environment("XDG_RUNTIME_DIR").empty()) {
            std::fprintf(stderr, "marevo: %s: XDG_RUNTIME_DIR is not set\n", failure.c_str());
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    } else {
        std::fputs("marevo: no desktop to show on: neither DISPLAY nor WAYLAND_DISPLAY is set\n",
                   stderr);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "marevo: %s\n", failure.c_str());
        return false;
    }
    if (SDL_GetNumVideoDisplays() <= 0) {
        // A server that went away (or reset) while SDL asked about it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::fprintf(stderr, "marevo: %s: it reports no screens\n", failure.c_str());
        return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!showsAnything(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::fprintf(stderr, "marevo: the video driver %s shows nothing on a screen\n",
                     driver.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::sdl
