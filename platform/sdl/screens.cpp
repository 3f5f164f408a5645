#include "platform/sdl/screens.h"

#include "platform/pixels/frame_scaler.h"
#include "platform/pixels/kept_frame.h"
#include "platform/sdl/full_screen.h"
#include "platform/sdl/sdl_settings.h"
#include "platform/sdl/window_visual.h"
#include "platform/sdl/x_desktop_loss.h"
#include "platform/x11/frame_presenter.h"
#include "platform/x11/visual_layout.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::sdl {
namespace {

using pixels::Area;
using pixels::fitFrame;
using pixels::FrameScaler;
using pixels::packColour;
using pixels::PixelLayout;

struct Screen {
    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    unsigned long xWindow = 0;  // the window's X id, where the desktop is X
    // How the X window's pixels hold colours (SDL's surface format may
    // say otherwise: at depth 30 it claims 8 bits per component).
    std::optional<PixelLayout> layout;
    pixels::KeptFrame kept;  // the display's frame as the window shows it
    // The window side: the surface the frame is scaled into.
    Uint32 surfaceFormat = SDL_PIXELFORMAT_UNKNOWN;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    std::array<std::uint32_t, 256> colours{};
    FrameScaler scaler;
    // Set where the X server scales the frame; else this process does.
    std::shared_ptr<x11::FramePresenter> server;
};

std::vector<Screen> screens;

Screen* screenOf(int display) {
    if (display < 0 || display >= static_cast<int>(screens.size())) return nullptr;
    Screen& screen = screens[static_cast<std::size_t>(display)];
    return screen.window ? &screen : nullptr;
}

void mapColours(Screen& screen, const SDL_PixelFormat* format) {
    const PixelLayout layout = screen.layout
                                   ? *screen.layout
                                   : PixelLayout{PixelLayout::Kind::packed, format->BytesPerPixel,
                                                 format->Rmask, format->Gmask, format->Bmask};
    const pixels::PaletteEntry black{};
    const pixels::PaletteEntry* palette = screen.kept.palette();
    for (std::size_t i = 0; i < screen.colours.size(); ++i) {
        const pixels::PaletteEntry& entry = palette ? palette[i] : black;
        screen.colours[i] = packColour(layout, entry.red, entry.green, entry.blue);
    }
}

// Brings the window's surface and everything derived from it up to date;
// null when the window has no surface we can draw into (packed pixels of
// 1, 2 or 4 bytes).
SDL_Surface* prepareSurface(Screen& screen) {
    SDL_Surface* surface = SDL_GetWindowSurface(screen.window);
    if (!surface) return nullptr;
    const int bytes = surface->format->BytesPerPixel;
    if (SDL_ISPIXELFORMAT_INDEXED(surface->format->format) ||
        (bytes != 1 && bytes != 2 && bytes != 4) ||
        (screen.layout && screen.layout->bytesPerPixel != bytes)) {
        SDL_SetError("its window surface has %s pixels",
                     SDL_GetPixelFormatName(surface->format->format));
        return nullptr;
    }
    if (surface->format->format != screen.surfaceFormat) {
        screen.surfaceFormat = surface->format->format;
        screen.kept.markStale();
    }
    if (surface->w != screen.surfaceWidth || surface->h != screen.surfaceHeight) {
        screen.surfaceWidth = surface->w;
        screen.surfaceHeight = surface->h;
        screen.kept.markStale();
    }
    if (screen.kept.stale()) {
        mapColours(screen, surface->format);
        const int width = screen.kept.width();
        const int height = screen.kept.height();
        screen.scaler.configure(width, height, fitFrame(width, height, surface->w, surface->h));
    }
    return surface;
}

bool drawByServer(Screen& screen, Area changed, const DisplayFrame* frame) {
    x11::FramePresenter& server = *screen.server;
    pixels::KeptFrame& kept = screen.kept;
    const bool whole = kept.stale();
    if (whole) server.usePalette(kept.palette());
    if (!server.draw(kept.indices(), kept.width(), kept.width(), kept.height(), changed,
                     kept.shown(), whole, frame ? frame->pixels : nullptr,
                     frame ? frame->pitch : 0))
        return false;
    kept.markDrawn();
    return true;
}

// With the frame, its changed area is new; without, the kept frame holds
// everything to show.
bool draw(Screen& screen, Area changed, const DisplayFrame* frame = nullptr) {
    if (screen.server) {
        if (drawByServer(screen, changed, frame)) return true;
        // A server that has the extensions may still refuse the shared
        // segment (one in another IPC namespace does): scale here from now
        // on rather than retry on every frame and show nothing.
        screen.server.reset();
        screen.kept.markStale();
        if (frame) screen.kept.copy(changed, frame->pixels, frame->pitch);
    }
    SDL_Surface* surface = prepareSurface(screen);
    if (!surface) {
        // Where nothing can be drawn the window would stay black for ever.
        if (screen.xWindow)
            endForUnusableDesktop(
                ("no window surface to draw into: " + std::string(SDL_GetError())).c_str());
        return false;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const bool whole = screen.kept.stale();
    const Area area = whole ? screen.kept.shown() : changed;
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (!area.empty()) {
        const std::uint8_t* indices = screen.kept.indices();
        const long pitch = screen.kept.width();
        switch (surface->format->BytesPerPixel) {
            case 1:
                screen.scaler.draw(indices, pitch, area, screen.colours,
                                   static_cast<std::uint8_t*>(surface->pixels), surface->pitch);
                break;
            case 2:
                screen.scaler.draw(indices, pitch, area, screen.colours,
                                   static_cast<std::uint16_t*>(surface->pixels), surface->pitch);
                break;
            default:
                screen.scaler.draw(indices, pitch, area, screen.colours,
                                   static_cast<std::uint32_t*>(surface->pixels), surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
        screen.kept.markDrawn();
        return SDL_UpdateWindowSurface(screen.window) == 0;
    }
    const Area target = screen.scaler.windowAreaOf(area);
    if (target.empty()) return true;
    const SDL_Rect rect{target.x, target.y, target.width, target.height};
    return SDL_UpdateWindowSurfaceRects(screen.window, &rect, 1) == 0;
}

}  // namespace

void openScreen(int display, const char* title) {
    if (display < 0) return;
    if (static_cast<int>(screens.size()) <= display)
        screens.resize(static_cast<std::size_t>(display) + 1);
    Screen& screen = screens[static_cast<std::size_t>(display)];
    if (screen.window) return;
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(display, &bounds);
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") chooseWindowVisual();
    screen = Screen{};
    screen.window =
        SDL_CreateWindow(title, bounds.x, bounds.y, bounds.w, bounds.h, SDL_WINDOW_BORDERLESS);
    if (!screen.window) {
        std::fprintf(stderr, "marevo: no window on display %d: %s\n", display, SDL_GetError());
        return;
    }
    makeFullScreen(screen.window);
    screen.windowId = SDL_GetWindowID(screen.window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* xDisplay = nullptr;
    if (SDL_GetWindowWMInfo(screen.window, &info) && info.subsystem == SDL_SYSWM_X11) {
        xDisplay = info.info.x11.display;
        screen.xWindow = info.info.x11.window;
        // A window that cannot show the frame would stay black for ever.
        std::string why;
        screen.layout = x11::layoutOfWindow(xDisplay, screen.xWindow, why);
        if (!screen.layout) endForUnusableDesktop(why.c_str());
    }
    SDL_RaiseWindow(screen.window);
    if (xDisplay)
        screen.server =
            x11::FramePresenter::attach(xDisplay, screen.xWindow, sdlSettings().scaling);
    draw(screen, {});
}

void closeScreen(int display) {
    Screen* screen = screenOf(display);
    if (!screen) return;
    screen->server.reset();  // its frames belong to the window
    SDL_DestroyWindow(screen->window);
    *screen = Screen{};
}

void closeAllScreens() {
    for (int display = 0; display < static_cast<int>(screens.size()); ++display)
        closeScreen(display);
}

bool presentFrame(int display, const DisplayFrame& frame) {
    Screen* screen = screenOf(display);
    if (!screen || !frame.pixels || frame.bitsPerPixel != 8) return false;
    const Area changed = screen->kept.take(
        static_cast<int>(frame.width), static_cast<int>(frame.height), frame.palette,
        frame.changed.left, frame.changed.top, frame.changed.right, frame.changed.bottom);
    if (screen->server && !screen->kept.stale())
        return draw(*screen, changed, &frame) && !changed.empty();
    screen->kept.copy(changed, frame.pixels, frame.pitch);
    const bool drawn = draw(*screen, changed);
    return drawn && !changed.empty();
}

void redrawScreen(Uint32 windowId) {
    for (Screen& screen : screens) {
        if (!screen.window || screen.windowId != windowId) continue;
        screen.kept.markStale();
        draw(screen, {});
    }
}

int displayOfWindow(Uint32 windowId) {
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].window && screens[i].windowId == windowId) return static_cast<int>(i);
    return -1;
}

bool anyScreenOpen() {
    return std::any_of(screens.begin(), screens.end(),
                       [](const Screen& screen) { return screen.window != nullptr; });
}

bool belongsToScreenWindow(unsigned long xResource) {
    return std::any_of(screens.begin(), screens.end(), [&](const Screen& screen) {
        return screen.window && (screen.xWindow == xResource ||
                                 (screen.server && screen.server->drawsWith(xResource)));
    });
}

}  // namespace platform::sdl
