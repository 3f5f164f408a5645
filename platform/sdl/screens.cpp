#include "platform/sdl/screens.h"

#include "platform/desktop/resource_shortage.h"
#include "platform/desktop/say.h"
#include "platform/pixels/frame_scaler.h"
#include "platform/sdl/window_visual.h"
#include "platform/sdl/x_desktop_loss.h"
#include "platform/sdl/x_on_top.h"
#include "platform/x11/frame_presenter.h"
#include "platform/x11/presented_window.h"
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

using pixels::Area;
using pixels::fitFrame;
using pixels::FrameScaler;
using pixels::packColour;
using pixels::PixelLayout;

struct Screens::Screen {
    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    SDL_Rect area{};  // the monitor it covers, in desktop coordinates
    Display* xDisplay = nullptr;
    unsigned long xWindow = 0;  // the window's X id, where the desktop is X
    // How the X window's pixels hold colours (SDL's surface format may
    // say otherwise: at depth 30 it claims 8 bits per component).
    std::optional<PixelLayout> layout;
    // The display's frame as the window shows it, drawn by the X server
    // where it scales the frame; else this process does, from the frame kept.
    x11::PresentedWindow presented;
    // The window side: the surface the frame is scaled into.
    Uint32 surfaceFormat = SDL_PIXELFORMAT_UNKNOWN;
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    std::array<std::uint32_t, 256> colours{};
    FrameScaler scaler;

    pixels::KeptFrame& kept() { return presented.kept(); }
};

namespace {

using Screen = Screens::Screen;

void mapColours(Screen& screen, const SDL_PixelFormat* format) {
    const PixelLayout layout = screen.layout
                                   ? *screen.layout
                                   : PixelLayout{PixelLayout::Kind::packed, format->BytesPerPixel,
                                                 format->Rmask, format->Gmask, format->Bmask};
    screen.colours = pixels::packPalette(layout, screen.kept().palette());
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
        screen.kept().markStale();
    }
    if (surface->w != screen.surfaceWidth || surface->h != screen.surfaceHeight) {
        screen.surfaceWidth = surface->w;
        screen.surfaceHeight = surface->h;
        screen.kept().markStale();
    }
    if (screen.kept().stale()) {
        mapColours(screen, surface->format);
        const int width = screen.kept().width();
        const int height = screen.kept().height();
        screen.scaler.configure(width, height, fitFrame(width, height, surface->w, surface->h));
    }
    return surface;
}

// The X server refused the frame (a server that has the extensions may
// still refuse the shared segment, as one in another IPC namespace does):
// scale here from now on rather than retry on every frame and show nothing.
void scaleHereFromNowOn(Screen& screen) { screen.presented.dropPresenter(); }

// The kept frame's changed area (all of it where stale) scaled here into
// the window's surface.
bool drawHere(Screen& screen, Area changed) {
    SDL_Surface* surface = prepareSurface(screen);
    if (!surface) {
        // Where nothing can be drawn the window would stay black for ever.
        desktop::endIfOutOfResources(SDL_GetError());
        if (screen.xWindow)
            endForUnusableDesktop(
                screen.xDisplay,
                ("no window surface to draw into: " + std::string(SDL_GetError())).c_str());
        return false;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const bool whole = screen.kept().stale();
    const Area area = whole ? screen.kept().shown() : changed;
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (!area.empty()) {
        const std::uint8_t* indices = screen.kept().indices();
        const long pitch = screen.kept().width();
        screen.scaler.draw(indices, pitch, area, screen.colours, surface->pixels,
                           surface->format->BytesPerPixel, surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
        screen.kept().markDrawn();
        return SDL_UpdateWindowSurface(screen.window) == 0;
    }
    const Area target = screen.scaler.windowAreaOf(area);
    if (target.empty()) return true;
    const SDL_Rect rect{target.x, target.y, target.width, target.height};
    return SDL_UpdateWindowSurfaceRects(screen.window, &rect, 1) == 0;
}

// The whole kept frame once more.
void redraw(Screen& screen) {
    const x11::PresentedWindow::Drawn drawn = screen.presented.redraw();
    if (drawn == x11::PresentedWindow::Drawn::yes) return;
    if (drawn == x11::PresentedWindow::Drawn::refused) scaleHereFromNowOn(screen);
    drawHere(screen, {});
}

// A window over the area, placed, sized and shown by the saver itself on X
// (no window manager takes it over); false (said on stderr) when none.
bool openWindow(Screen& screen, const SDL_Rect& bounds, const char* title, const char* what,
                desktop::Scaling scaling) {
    if (std::string(SDL_GetCurrentVideoDriver()) == "x11") {
        chooseWindowVisual();
        bypassWindowManagers();
    }
    screen = Screen{};
    screen.area = bounds;
    screen.window =
        SDL_CreateWindow(title, bounds.x, bounds.y, bounds.w, bounds.h, SDL_WINDOW_BORDERLESS);
    if (!screen.window) {
        desktop::say("no window on %s: %s", what, SDL_GetError());
        return false;
    }
    screen.windowId = SDL_GetWindowID(screen.window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* xDisplay = nullptr;
    if (SDL_GetWindowWMInfo(screen.window, &info) && info.subsystem == SDL_SYSWM_X11) {
        xDisplay = info.info.x11.display;
        screen.xDisplay = xDisplay;
        screen.xWindow = info.info.x11.window;
        // A window that cannot show the frame would stay black for ever.
        std::string why;
        screen.layout = x11::layoutOfWindow(xDisplay, screen.xWindow, why);
        if (!screen.layout) endForUnusableDesktop(xDisplay, why.c_str());
        showOnTop(xDisplay, screen.xWindow);
    } else {
        SDL_RaiseWindow(screen.window);
    }
    if (xDisplay)
        screen.presented = x11::PresentedWindow(
            x11::FramePresenter::attach(xDisplay, screen.xWindow, scaling));
    redraw(screen);
    return true;
}

void closeWindow(Screen& screen) {
    screen.presented.dropPresenter();  // its frames belong to the window
    SDL_DestroyWindow(screen.window);
    screen = Screen{};
}

// The window over the monitor's area as it is now (moved or resized).
void place(Screen& screen, const SDL_Rect& monitor) {
    const SDL_Rect& area = screen.area;
    if (area.x == monitor.x && area.y == monitor.y && area.w == monitor.w && area.h == monitor.h)
        return;
    screen.area = monitor;
    if (screen.xDisplay) {
        XMoveResizeWindow(screen.xDisplay, screen.xWindow, monitor.x, monitor.y,
                          static_cast<unsigned>(monitor.w), static_cast<unsigned>(monitor.h));
        XFlush(screen.xDisplay);
    } else {
        SDL_SetWindowPosition(screen.window, monitor.x, monitor.y);
        SDL_SetWindowSize(screen.window, monitor.w, monitor.h);
    }
    screen.kept().markStale();
}

bool presentOn(Screen& screen, const DisplayFrame& frame) {
    const x11::PresentedWindow::Presented presented = screen.presented.present(frame);
    if (presented.drawn == x11::PresentedWindow::Drawn::yes) return presented.shown();
    if (presented.drawn == x11::PresentedWindow::Drawn::refused) scaleHereFromNowOn(screen);
    return drawHere(screen, presented.changed) && !presented.changed.empty();
}

}  // namespace

Screens::Screens(desktop::Scaling scaling) : scaling_(scaling) {}

Screens::~Screens() = default;

template <typename Visit>
void Screens::forEach(Visit visit) {
    for (Screen& screen : screens_)
        if (screen.window) visit(screen);
    for (Screen& screen : mirrors_)
        if (screen.window) visit(screen);
}

Screen* Screens::screenOf(int display) {
    if (display < 0 || display >= static_cast<int>(screens_.size())) return nullptr;
    Screen& screen = screens_[static_cast<std::size_t>(display)];
    return screen.window ? &screen : nullptr;
}

SDL_Window* Screens::open(int display, const char* title) {
    if (display < 0) return nullptr;
    if (static_cast<int>(screens_.size()) <= display)
        screens_.resize(static_cast<std::size_t>(display) + 1);
    Screen& screen = screens_[static_cast<std::size_t>(display)];
    if (screen.window) return nullptr;
    SDL_Rect bounds{};
    SDL_GetDisplayBounds(display, &bounds);
    const std::string what = "display " + std::to_string(display);
    return openWindow(screen, bounds, title, what.c_str(), scaling_) ? screen.window : nullptr;
}

void Screens::cover(const std::vector<SDL_Rect>& monitors) {
    Screen* first = screenOf(0);
    if (monitors.empty() || !first) return;
    std::vector<Screen*> unplaced;
    forEach([&](Screen& screen) { unplaced.push_back(&screen); });
    std::vector<SDL_Rect> uncovered;
    // A monitor keeps the window at its corner, whatever its new size.
    for (const SDL_Rect& monitor : monitors) {
        const auto kept = std::find_if(unplaced.begin(), unplaced.end(), [&](Screen* screen) {
            return screen->area.x == monitor.x && screen->area.y == monitor.y;
        });
        if (kept == unplaced.end()) {
            uncovered.push_back(monitor);
            continue;
        }
        place(**kept, monitor);
        unplaced.erase(kept);
    }
    // Other monitors take a window whose monitor went, else a new one.
    const std::string title = SDL_GetWindowTitle(first->window);
    for (const SDL_Rect& monitor : uncovered) {
        if (!unplaced.empty()) {
            place(*unplaced.front(), monitor);
            unplaced.erase(unplaced.begin());
            continue;
        }
        Screen mirror;
        if (!openWindow(mirror, monitor, title.c_str(), "an added monitor", scaling_)) continue;
        mirrors_.push_back(std::move(mirror));
    }
    // A window left without a monitor shows the same frame over the first:
    // where it stayed, it would lie off the screen.
    for (Screen* screen : unplaced) place(*screen, monitors.front());
}

void Screens::close(int display) {
    Screen* screen = screenOf(display);
    if (!screen) return;
    closeWindow(*screen);
    // The mirrors show display 0's frame: they go with it.
    if (display == 0) {
        for (Screen& mirror : mirrors_)
            if (mirror.window) closeWindow(mirror);
        mirrors_.clear();
    }
}

void Screens::closeAll() {
    for (int display = 0; display < static_cast<int>(screens_.size()); ++display) close(display);
}

bool Screens::present(int display, const DisplayFrame& frame) {
    Screen* screen = screenOf(display);
    if (!screen || !frame.pixels || frame.bitsPerPixel != 8) return false;
    const bool shown = presentOn(*screen, frame);
    if (display == 0)
        for (Screen& mirror : mirrors_)
            if (mirror.window) presentOn(mirror, frame);
    return shown;
}

bool Screens::keepsFrame(int display) { return screenOf(display) != nullptr; }

void Screens::readFrame(int display, const RECT& area, BYTE* pixels, LONG pitch) {
    if (const Screen* screen = screenOf(display)) screen->presented.read(area, pixels, pitch);
}

void Screens::redraw(Uint32 windowId) {
    forEach([&](Screen& screen) {
        if (screen.windowId == windowId) sdl::redraw(screen);
    });
}

std::vector<unsigned long> Screens::xWindows() {
    std::vector<unsigned long> windows;
    forEach([&](Screen& screen) {
        if (screen.xWindow) windows.push_back(screen.xWindow);
    });
    return windows;
}

Display* Screens::xDisplay() {
    Display* display = nullptr;
    forEach([&](Screen& screen) { display = display ? display : screen.xDisplay; });
    return display;
}

bool Screens::nextFrameReadsDesktop() {
    bool reads = false;
    bool queued = false;
    forEach([&](Screen& screen) {
        const x11::FramePresenter* server = screen.presented.presenter();
        if (!server || !screen.xDisplay) return;
        reads = reads || server->awaitingServer();
        queued = queued || XQLength(screen.xDisplay) > 0;
    });
    return reads && !queued;
}

bool Screens::owns(unsigned long xResource) {
    bool found = false;
    forEach([&](Screen& screen) {
        found =
            found || screen.xWindow == xResource ||
            (screen.presented.presenter() && screen.presented.presenter()->drawsWith(xResource));
    });
    return found;
}

}  // namespace platform::sdl
