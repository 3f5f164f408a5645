// The calls between the program and the page around it (web/marevo-page.js).
// The page keeps the canvas, the full-screen state and a queue of input;
// the program asks for what it needs, so every call into the program runs on
// its one stack (the waits below let the browser run meanwhile).
#pragma once

#include <cstdint>

namespace platform::web {

// What the page saw the user do, in the order it happened.
enum class PageEventKind : std::int32_t {
    none = 0,
    key = 1,         // first: the virtual-key code
    move = 2,        // first, second: the position in frame pixels
    button = 3,      // first: 0 left, 1 right, 2 middle; second: 1 pressed, 0 released
    shown = 4,       // the page can be seen again
    hidden = 5,      // the page was hidden (another tab, a minimised window)
    closeAsked = 6,  // full screen was left some other way (the browser's own key)
};

struct PageEvent {
    PageEventKind kind = PageEventKind::none;
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// The oldest event not yet taken, or one of kind none.
PageEvent takePageEvent();

// Waits until the page has an event to take.
void waitForPageEvent();

// Waits for the browser's next animation frame (its vertical blank).
void waitForAnimationFrame();

// Waits about that many milliseconds, letting the page run.
void waitMilliseconds(std::uint32_t milliseconds);

// Puts 640 x 480 RGBA pixels (4 bytes each, rows 2560 bytes apart) on the canvas.
void showPixels(const std::uint8_t* rgba, std::int32_t width, std::int32_t height);

// Whether the pointer shows over the canvas.
void showPointer(bool visible);

// A message for the user, in the page (a message box has no other place).
void showMessage(const char* caption, const char* text);

// The page's monotonic clock (performance.now()), in milliseconds.
double pageMilliseconds();

// The saver has ended with this exit code.
void reportEnd(int exitCode);

}  // namespace platform::web
