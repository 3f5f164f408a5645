#include "platform/evdev/evdev_keys.h"

#include "platform/host/virtual_key_codes.h"

#include <linux/input-event-codes.h>

#include <array>
#include <utility>

namespace platform::evdev {
namespace {

// Rows of the keyboard whose codes run on with the keys: the first code and
// the keys' virtual-key codes (letters and digits are their characters).
constexpr std::pair<std::uint32_t, const char*> keyRuns[] = {
    {KEY_1, "1234567890"},
    {KEY_Q, "QWERTYUIOP"},
    {KEY_A, "ASDFGHJKL"},
    {KEY_Z, "ZXCVBNM"},
};

constexpr std::pair<std::uint32_t, WPARAM> singleKeys[] = {
    {KEY_ESC, VK_ESCAPE},
    {KEY_MINUS, VK_OEM_MINUS},
    {KEY_EQUAL, VK_OEM_PLUS},
    {KEY_BACKSPACE, VK_BACK},
    {KEY_TAB, VK_TAB},
    {KEY_LEFTBRACE, VK_OEM_4},
    {KEY_RIGHTBRACE, VK_OEM_6},
    {KEY_ENTER, VK_RETURN},
    {KEY_KPENTER, VK_RETURN},
    {KEY_LEFTCTRL, VK_CONTROL},
    {KEY_RIGHTCTRL, VK_CONTROL},
    {KEY_SEMICOLON, VK_OEM_1},
    {KEY_APOSTROPHE, VK_OEM_7},
    {KEY_GRAVE, VK_OEM_3},
    {KEY_LEFTSHIFT, VK_SHIFT},
    {KEY_RIGHTSHIFT, VK_SHIFT},
    {KEY_BACKSLASH, VK_OEM_5},
    {KEY_COMMA, VK_OEM_COMMA},
    {KEY_DOT, VK_OEM_PERIOD},
    {KEY_SLASH, VK_OEM_2},
    {KEY_KPASTERISK, VK_MULTIPLY},
    {KEY_LEFTALT, VK_MENU},
    {KEY_RIGHTALT, VK_MENU},
    {KEY_SPACE, VK_SPACE},
    {KEY_CAPSLOCK, VK_CAPITAL},
    {KEY_NUMLOCK, VK_NUMLOCK},
    {KEY_SCROLLLOCK, VK_SCROLL},
    {KEY_KPMINUS, VK_SUBTRACT},
    {KEY_KPPLUS, VK_ADD},
    {KEY_KPDOT, VK_DECIMAL},
    {KEY_KPSLASH, VK_DIVIDE},
    {KEY_KP0, VK_NUMPAD0},
    {KEY_KP1, VK_NUMPAD0 + 1},
    {KEY_KP2, VK_NUMPAD0 + 2},
    {KEY_KP3, VK_NUMPAD0 + 3},
    {KEY_KP4, VK_NUMPAD0 + 4},
    {KEY_KP5, VK_NUMPAD0 + 5},
    {KEY_KP6, VK_NUMPAD0 + 6},
    {KEY_KP7, VK_NUMPAD0 + 7},
    {KEY_KP8, VK_NUMPAD0 + 8},
    {KEY_KP9, VK_NUMPAD0 + 9},
    {KEY_F11, VK_F11},
    {KEY_F12, VK_F12},
    {KEY_SYSRQ, VK_SNAPSHOT},
    {KEY_HOME, VK_HOME},
    {KEY_UP, VK_UP},
    {KEY_PAGEUP, VK_PRIOR},
    {KEY_LEFT, VK_LEFT},
    {KEY_RIGHT, VK_RIGHT},
    {KEY_END, VK_END},
    {KEY_DOWN, VK_DOWN},
    {KEY_PAGEDOWN, VK_NEXT},
    {KEY_INSERT, VK_INSERT},
    {KEY_DELETE, VK_DELETE},
    {KEY_PAUSE, VK_PAUSE},
    {KEY_LEFTMETA, VK_LWIN},
    {KEY_RIGHTMETA, VK_RWIN},
    {KEY_COMPOSE, VK_APPS},
};

}  // namespace

WPARAM virtualKeyOf(std::uint32_t code) {
    for (const auto& [first, keys] : keyRuns)
        for (std::uint32_t i = 0; keys[i] != '\0'; ++i)
            if (code == first + i) return static_cast<WPARAM>(keys[i]);
    // F1..F10 run on too.
    if (code >= KEY_F1 && code <= KEY_F10) return VK_F1 + (code - KEY_F1);
    for (const auto& [evdev, virtualKey] : singleKeys)
        if (code == evdev) return virtualKey;
    return VK_OEM_CLEAR;
}

bool isAltKey(std::uint32_t code) { return code == KEY_LEFTALT || code == KEY_RIGHTALT; }

bool isSystemKey(std::uint32_t code, bool altHeld) {
    return altHeld || isAltKey(code) || code == KEY_F10;
}

}  // namespace platform::evdev
