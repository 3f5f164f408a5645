// The arguments by which a desktop's saver daemon hands a screen saver the
// window to draw in, as XScreenSaver and xsecurelock pass them:
//   --root / -root            the window named by $XSCREENSAVER_WINDOW, or
//                             without it the display's root window (as the
//                             daemons' hacks do when started by hand)
//   --window-id / -window-id ID   that window (wins over --root)
// Ids are hexadecimal with 0x (XScreenSaver) or decimal (xsecurelock).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::entry {

struct WindowArguments {
    std::optional<unsigned long> window;  // the window to draw in; none: a window of our own
    bool rootWindow = false;              // draw on the display's root window instead
    std::string problem;                  // set when the arguments name no usable id
    std::vector<std::string> rest;        // every other argument, in order
};

// `environmentWindow` is $XSCREENSAVER_WINDOW (null when unset).
WindowArguments takeWindowArguments(const std::vector<std::string>& arguments,
                                    const char* environmentWindow);

// The first argument left that is an option the saver does not know: one
// that starts with "-" and is none of the screen-saver forms "-s", "-c" and
// "-p" (any case, with or without ":" and a window after it, as the
// saver's own rule reads them). The forms with "/" and other words keep the
// saver's rule. None when there is no such argument.
std::optional<std::string> unknownOption(const std::vector<std::string>& rest);

// "0x60000A" or "4194305"; none for anything else (signs, blanks, other
// bases, trailing text, zero, values beyond 32 bits).
std::optional<unsigned long> parseWindowId(std::string_view text);

}  // namespace platform::entry
