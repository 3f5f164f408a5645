#include "platform/sdl/screens.h"

#include "platform/pixels/frame_scaler.h"
#include "platform/sdl/full_screen.h"
#include "platform/sdl/x_desktop_loss.h"
#include "platform/x11/server_scaled_window.h"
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
using pixels::clip;
using pixels::fitFrame;
using pixels::FrameScaler;
using pixels::packColour;
using pixels::PixelLayout;
using pixels::unite;

struct Screen {
    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    unsigned long xWindow = 0;  // the window's X id, where the desktop is X
    // How the X window's pixels hold colours (SDL's surface format may
    // say otherwise: at depth 30 it claims 8 bits per component).
    std::optional<PixelLayout> layout;
    // What the display's frame holds where it has been written; never
    // written pixels show black, as they do on a freshly set mode.
    DWORD width = 0;
    DWORD height = 0;
    std::vector<std::uint8_t> indices;
    Area shown;  // bounding box of every pixel written since the window opened
    std::array<PALETTEENTRY, 256> palette{};
    bool hasPalette = false;
    // The window side: the surface the frame is scaled into.
    Uint32 surfaceFormat = SDL_PIXELFORMAT_UNKNOWN;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    std::array<std::uint32_t, 256> colours{};
    FrameScaler scaler;
    bool stale = true;  // the whole window needs drawing
    // Set where the X server scales the frame; else this process does.
    std::shared_ptr<x11::ServerScaledWindow> server;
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
    const PALETTEENTRY black{};
    for (std::size_t i = 0; i < screen.colours.size(); ++i) {
        const PALETTEENTRY& entry = screen.hasPalette ? screen.palette[i] : black;
        screen.colours[i] = packColour(layout, entry.peRed, entry.peGreen, entry.peBlue);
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
        screen.stale = true;
    }
    if (surface->w != screen.surfaceWidth || surface->h != screen.surfaceHeight) {
        screen.surfaceWidth = surface->w;
        screen.surfaceHeight = surface->h;
        screen.stale = true;
    }
    if (screen.stale) {
        mapColours(screen, surface->format);
        const int width = static_cast<int>(screen.width);
        const int height = static_cast<int>(screen.height);
        screen.scaler.configure(width, height, fitFrame(width, height, surface->w, surface->h));
    }
    return surface;
}

bool drawByServer(Screen& screen, Area changed, const DisplayFrame* frame) {
    x11::ServerScaledWindow& server = *screen.server;
    const bool whole = screen.stale;
    if (whole) server.usePalette(screen.hasPalette ? screen.palette.data() : nullptr);
    if (!server.draw(screen.indices.data(), static_cast<long>(screen.width),
                     static_cast<int>(screen.width), static_cast<int>(screen.height), changed,
                     screen.shown, whole, frame ? frame->pixels : nullptr,
                     frame ? frame->pitch : 0))
        return false;
    screen.stale = false;
    return true;
}

// The frame's changed area into `indices`.
void remember(Screen& screen, Area changed, const DisplayFrame& frame) {
    for (int y = changed.y; y < changed.y + changed.height; ++y)
        std::memcpy(screen.indices.data() + static_cast<std::size_t>(y) * frame.width + changed.x,
                    frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.pitch + changed.x,
                    static_cast<std::size_t>(changed.width));
}

// With the frame, its changed area is new; without, `indices` holds
// everything to show.
bool draw(Screen& screen, Area changed, const DisplayFrame* frame = nullptr) {
    if (screen.server) {
        if (drawByServer(screen, changed, frame)) return true;
        // A server that has the extensions may still refuse the shared
        // segment (one in another IPC namespace does): scale here from now
        // on rather than retry on every frame and show nothing.
        screen.server.reset();
        screen.stale = true;
        if (frame) remember(screen, changed, *frame);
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
    const bool whole = screen.stale;
    const Area area = whole ? screen.shown : changed;
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (!area.empty()) {
        const std::uint8_t* indices = screen.indices.data();
        const long pitch = static_cast<long>(screen.width);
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
        screen.stale = false;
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
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") x11::chooseWindowVisual();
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
    if (SDL_GetWindowWMInfo(screen.window, &info) && info.subsystem == SDL_SYSWM_X11) {
        screen.xWindow = info.info.x11.window;
        // A window that cannot show the frame would stay black for ever.
        std::string why;
        screen.layout = x11::layoutOfWindow(info.info.x11.display, screen.xWindow, why);
        if (!screen.layout) endForUnusableDesktop(why.c_str());
    }
    SDL_RaiseWindow(screen.window);
    screen.server = x11::ServerScaledWindow::attach(screen.window, x11::scalingFromEnvironment());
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
    if (frame.width != screen->width || frame.height != screen->height) {
        screen->width = frame.width;
        screen->height = frame.height;
        screen->indices.assign(static_cast<std::size_t>(frame.width) * frame.height, 0);
        screen->shown = {};
        screen->stale = true;
    }
    if (frame.palette) {
        if (!screen->hasPalette ||
            std::memcmp(screen->palette.data(), frame.palette, sizeof screen->palette) != 0) {
            std::memcpy(screen->palette.data(), frame.palette, sizeof screen->palette);
            screen->hasPalette = true;
            screen->stale = true;
        }
    } else if (screen->hasPalette) {
        screen->hasPalette = false;
        screen->stale = true;
    }
    const Area changed = clip(frame.changed.left, frame.changed.top, frame.changed.right,
                              frame.changed.bottom, frame.width, frame.height);
    // Pixels written for the first time were black, whatever their index:
    // the window is drawn anew.
    if (unite(screen->shown, changed) != screen->shown) screen->stale = true;
    screen->shown = unite(screen->shown, changed);
    if (screen->server && !screen->stale) return draw(*screen, changed, &frame) && !changed.empty();
    remember(*screen, changed, frame);
    const bool drawn = draw(*screen, changed);
    return drawn && !changed.empty();
}

void redrawScreen(Uint32 windowId) {
    for (Screen& screen : screens) {
        if (!screen.window || screen.windowId != windowId) continue;
        screen.stale = true;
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
