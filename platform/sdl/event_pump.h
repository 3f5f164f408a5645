// Turns the desktop's events into the layer's input: keys, pointer moves in
// the saver window's client coordinates, buttons, the wheel, the pause under
// a locker and close requests. Exposed or resized windows are redrawn on the way,
// the windows follow the monitors and are kept over every other window.
#pragma once

#include "platform/sdl/screens.h"
#include "platform/sdl/x_monitors.h"
#include "platform/sdl/x_on_top.h"

#include <SDL.h>

namespace platform::sdl {

class EventPump {
public:
    EventPump(Screens& screens, MonitorWatch& monitors) : screens_(screens), monitors_(monitors) {}

    // Hands on every pending event without waiting.
    void pump();

    // Waits until at least one event has reached the layer as input.
    void wait();

    // The desktop cannot be reached (or no longer can): asks the program to
    // close, once, as when the desktop's session ends.
    void desktopGone() { requestClose(); }

private:
    void handle(const SDL_Event& event);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void reportPointer(const SDL_MouseMotionEvent& motion);
    void followPointerThroughScreenChange();
    void keepOnTop();
    bool requestClose();

    Screens& screens_;
    MonitorWatch& monitors_;
    KeptOnTop onTop_;

    bool reportedActive_ = true;  // showing the window already activated it
    bool closeRequested_ = false;

    Uint32 lastPump_ = 0;

    // The pointer's last place on the root that SDL reported, and the shift
    // added to every place since the X server itself moved the pointer.
    struct PointerPlace {
        bool known = false;
        int x = 0;
        int y = 0;
    };
    PointerPlace lastPointer_;
    SDL_Window* lastPointerWindow_ = nullptr;
    int pointerShiftX_ = 0;
    int pointerShiftY_ = 0;
};

}  // namespace platform::sdl
