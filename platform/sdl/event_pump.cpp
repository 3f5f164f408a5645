#include "platform/sdl/event_pump.h"

#include "platform/host/input.h"
#include "platform/sdl/virtual_keys.h"
#include "platform/sdl/x_desktop_loss.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace platform::sdl {
namespace {

// While the saver waits for input, a grab refused is asked for again at
// least this often.
constexpr Uint32 lookEveryMs = 200;

// SDL's own look at the desktop, when the frames' reads leave it none.
constexpr Uint32 pumpEveryMs = 100;

// Where the X server has the pointer on the root, asked when SDL reports a
// move (they are rare: the first that goes anywhere ends the saver).
// SDL's own report is relative to the window, and the window's place that
// SDL keeps is stale while a window manager takes it over or lets it go:
// adding the two made moves of up to 37 pixels of a pointer at rest.
// (SDL's global pointer state is not used either: SDL answers it from a
// cache that synthetic input, as under test, never refreshes.)
bool pointerOnRoot(SDL_Window* window, int& x, int& y) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    Window root = 0, child = 0;
    int windowX = 0, windowY = 0;
    unsigned buttons = 0;
    return XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX,
                         &windowY, &buttons) == True;
}

// The next event SDL has already taken from the desktop, without reading
// the connection again (SDL_PollEvent would, once per event).
bool takeQueued(SDL_Event& event) {
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

}  // namespace

// Coordinates relative to display 0's top-left corner, which the saver
// window covers: the pointer's place on the desktop, whichever of our
// windows reported it.
void EventPump::reportPointer(const SDL_MouseMotionEvent& motion) {
    SDL_Rect primary{};
    SDL_GetDisplayBounds(0, &primary);
    SDL_Window* window = SDL_GetWindowFromID(motion.windowID);
    int x = 0;
    int y = 0;
    if (pointerOnRoot(window, x, y)) {
        lastPointer_ = {true, x, y};
        lastPointerWindow_ = window;
    } else {
        // Off X: the window's place and the place in it.
        if (window) SDL_GetWindowPosition(window, &x, &y);
        x += motion.x;
        y += motion.y;
    }
    input::mouseMove(x + pointerShiftX_ - primary.x, y + pointerShiftY_ - primary.y);
}

// The screen changed: where the server moved the pointer on the way (a
// screen made smaller with xrandr -s puts it elsewhere: 200, 200 to 1023,
// 200 on two monitors), which is no move of the user's, the places from
// now on are shifted back to where it was.
void EventPump::followPointerThroughScreenChange() {
    int x = 0;
    int y = 0;
    if (!lastPointer_.known || !pointerOnRoot(lastPointerWindow_, x, y)) return;
    pointerShiftX_ += lastPointer_.x - x;
    pointerShiftY_ += lastPointer_.y - y;
    lastPointer_ = {true, x, y};
}

// The windows raised and the input grabbed as due; the saver pauses while
// another program keeps a window of its own over them.
void EventPump::keepOnTop() {
    onTop_.keep(screens_.xDisplay(), screens_.xWindows());
    const bool active = !onTop_.yielded();
    if (active && !reportedActive_) {
        input::activate(WA_ACTIVE);
        reportedActive_ = true;
    }
    if (!active && reportedActive_) {
        input::deactivate();
        reportedActive_ = false;
    }
}

// The desktop asks once (the last window closing also ends in SDL_QUIT).
bool EventPump::requestClose() {
    if (closeRequested_) return false;
    closeRequested_ = true;
    input::closeRequest();
    return true;
}

void EventPump::handleWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            onTop_.noteFocusMoved();
            return;
        case SDL_WINDOWEVENT_CLOSE:
            requestClose();
            return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            screens_.redraw(event.windowID);
            return;
        default:
            return;
    }
}

void EventPump::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: {
            const SDL_Keysym& key = event.key.keysym;
            if (isSystemKey(key.sym, key.mod))
                input::systemKeyDown(virtualKeyOf(key.sym));
            else
                input::keyDown(virtualKeyOf(key.sym));
            return;
        }
        case SDL_MOUSEMOTION:
            reportPointer(event.motion);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
            switch (event.button.button) {
                case SDL_BUTTON_LEFT:
                    input::mouseButton(input::MouseButton::left, pressed);
                    return;
                case SDL_BUTTON_RIGHT:
                    input::mouseButton(input::MouseButton::right, pressed);
                    return;
                case SDL_BUTTON_MIDDLE:
                    input::mouseButton(input::MouseButton::middle, pressed);
                    return;
                default:
                    return;
            }
        }
        case SDL_MOUSEWHEEL:
            if (event.wheel.y == 0) return;
            input::mouseWheel((event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -120 : 120) *
                              event.wheel.y);
            return;
        case SDL_QUIT:
            requestClose();
            return;
        case SDL_SYSWMEVENT:
            noteXEvent(*event.syswm.msg);
            onTop_.note(*event.syswm.msg,
                        [this](unsigned long xWindow) { return screens_.owns(xWindow); });
            return;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event.window);
            return;
        default:
            return;
    }
}

void EventPump::pump() {
    // SDL reads the connection on every look, and again after the last event
    // it finds: almost always for nothing. While frames are shown, each
    // frame's wait for the X server reads it once and takes in what else
    // came; SDL then looks only at what Xlib holds, and at least every
    // pumpEveryMs for what it notes besides (a signal to quit).
    const Uint32 now = SDL_GetTicks();
    if (!screens_.nextFrameReadsDesktop() || now - lastPump_ >= pumpEveryMs) {
        SDL_PumpEvents();
        lastPump_ = now;
    }
    // The monitors first: a pointer the server moved as the screen changed
    // is reported where it was.
    if (const auto monitors = monitors_.changes()) {
        screens_.cover(*monitors);
        followPointerThroughScreenChange();
    }
    SDL_Event event;
    while (takeQueued(event)) handle(event);
    keepOnTop();
}

void EventPump::wait() {
    SDL_Event event;
    const std::uint64_t taken = input::eventsTaken();
    while (input::eventsTaken() == taken) {
        // Not for ever (a broken connection ends the process).
        if (SDL_WaitEventTimeout(&event, static_cast<int>(lookEveryMs))) {
            handle(event);
            while (takeQueued(event)) handle(event);
        }
        keepOnTop();
    }
}

}  // namespace platform::sdl
