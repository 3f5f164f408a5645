// The saver's windows on an X desktop are its own (override-redirect), as
// X screen savers' and lockers' are: no window manager frames, places,
// hides or covers them, and showing one waits for no manager. The saver
// keeps them over every other window itself and holds the keyboard and the
// pointer, so that input reaches it whatever window has the focus.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <functional>
#include <vector>

namespace platform::sdl {

// Makes the windows SDL creates from now on ones that no window manager
// takes over (SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT).
void bypassWindowManagers();

// The window shown, ours to look after: it is told when it is covered and
// raised over the others; the root's children are watched for windows
// shown or restacked over it.
void showOnTop(Display* display, unsigned long window);

class KeptOnTop {
public:
    // The X events SDL passes on (SDL_SYSWMEVENT): another window shown or
    // restacked among the root's children, or one of ours covered; ours
    // tells whether an X window is one of the saver's.
    void note(const SDL_SysWMmsg& message, const std::function<bool(unsigned long)>& ours);

    // SDL lets go of every grab of its connection whenever the focus comes
    // to one of its windows or leaves them: the grabs are taken again, and
    // a focus left on no window is taken.
    void noteFocusMoved() {
        grabbed_ = false;
        focusDue_ = true;
    }

    // Raises the windows where another program's is over them, gives the
    // first one the focus (as it is shown, and where the focus is left on
    // no window), and grabs the keyboard and the pointer for it where they
    // are not held: where another program holds one, it is asked for again
    // for a while, then said once in a line, and the saver goes on without
    // it. The focus and the grabs on one window: SDL lets go of the grabs
    // whenever the grabs move the focus between its windows. Neither the
    // focus nor the grabs under Xwayland, whose compositor keeps the input
    // to itself and gives it to the saver's windows as they show. windows:
    // display 0's first.
    void keep(Display* display, const std::vector<unsigned long>& windows);

    // Whether the saver has left the top to another program that covers a
    // whole window of the saver's with one of its own that no window
    // manager handles either (a locker, another saver): the saver then
    // holds no input and waits under it until a window goes. (A window that
    // comes back over the saver's each time they are raised is left there
    // too, until a window goes, the input held.)
    bool yielded() const { return yielded_; }

private:
    void raise(Display* display, const std::vector<unsigned long>& windows);
    void yield(Display* display);
    void grab(Display* display, unsigned long window);

    bool raiseDue_ = true;
    bool raising_ = true;  // false: a window came back over them too often
    bool yielded_ = false;
    std::vector<Uint32> raises_;  // when the windows were last raised

    bool focusDue_ = true;
    bool focusTaken_ = false;  // the first window takes it as it is shown
    bool inputFree_ = true;    // false: Xwayland's compositor keeps the input
    bool grabbed_ = false;
    Uint32 refusedSince_ = 0;  // 0: not refused
    Uint32 lastTry_ = 0;
    bool saidRefused_ = false;
};

}  // namespace platform::sdl
