#include "platform/wayland/seats.h"

#include "platform/evdev/evdev_keys.h"
#include "platform/host/input.h"
#include "platform/wayland/desktop_hold.h"
#include "platform/wayland/screens.h"

#include <linux/input-event-codes.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace platform::wayland {
namespace {

void reportPointer(Seat& seat, wl_fixed_t x, wl_fixed_t y) {
    if (auto place = seat.seats->screens.placeOf(seat.pointerSurface, wl_fixed_to_double(x),
                                                 wl_fixed_to_double(y)))
        input::mouseMove(place->x, place->y);
}

// --- pointer

void pointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface,
                  wl_fixed_t x, wl_fixed_t y) {
    auto* seat = static_cast<Seat*>(data);
    seat->pointerSurface = surface;
    // No cursor image over our surfaces: the pointer is hidden.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    reportPointer(*seat, x, y);
}

void pointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
    static_cast<Seat*>(data)->pointerSurface = nullptr;
}

void pointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    reportPointer(*static_cast<Seat*>(data), x, y);
}

void pointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                   std::uint32_t state) {
    auto* seat = static_cast<Seat*>(data);
    if (!seat->pointerSurface) return;
    const bool pressed = state == WL_POINTER_BUTTON_STATE_PRESSED;
    switch (button) {
        case BTN_LEFT:
            input::mouseButton(input::MouseButton::left, pressed);
            break;
        case BTN_RIGHT:
            input::mouseButton(input::MouseButton::right, pressed);
            break;
        case BTN_MIDDLE:
            input::mouseButton(input::MouseButton::middle, pressed);
            break;
        default:
            return;
    }
}

void pointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
    auto* seat = static_cast<Seat*>(data);
    if (!seat->pointerSurface || axis != WL_POINTER_AXIS_VERTICAL_SCROLL || value == 0) return;
    // Positive is towards the user here, away from the user on the platform.
    input::mouseWheel(value > 0 ? -120 : 120);
}

void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

// High-resolution scrolling comes only from version 8 on; 5 is bound.
const wl_pointer_listener pointerListener{
    pointerEnter, pointerLeave,      pointerMotion,   pointerButton,       pointerAxis,
    pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, nullptr};

// --- keyboard

// The keymap is not needed: the key's code says which key it is.
void keyboardKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) {
    close(fd);
}

// Keys already held as the focus arrives were pressed before: not ours.
void keyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {
    auto* seat = static_cast<Seat*>(data);
    if (seat->keyboardFocused) return;
    seat->keyboardFocused = true;
    seat->seats->hold.keyboardFocusCame();
}

void keyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
    auto* seat = static_cast<Seat*>(data);
    seat->altKeysHeld = 0;
    if (!seat->keyboardFocused) return;
    seat->keyboardFocused = false;
    seat->seats->hold.keyboardFocusLeft();
}

void keyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                 std::uint32_t state) {
    auto* seat = static_cast<Seat*>(data);
    const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    if (evdev::isAltKey(key))
        seat->altKeysHeld = std::max(0, seat->altKeysHeld + (pressed ? 1 : -1));
    if (!pressed) return;
    const WPARAM virtualKey = evdev::virtualKeyOf(key);
    if (evdev::isSystemKey(key, seat->altKeysHeld > 0))
        input::systemKeyDown(virtualKey);
    else
        input::keyDown(virtualKey);
}

void keyboardModifiers(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                       std::uint32_t, std::uint32_t) {}
void keyboardRepeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

const wl_keyboard_listener keyboardListener{keyboardKeymap, keyboardEnter,     keyboardLeave,
                                            keyboardKey,    keyboardModifiers, keyboardRepeat};

// --- seat

void releaseKeyboard(Seat& seat) {
    if (!seat.keyboard) return;
    if (wl_keyboard_get_version(seat.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(seat.keyboard);
    else
        wl_keyboard_destroy(seat.keyboard);
    seat.keyboard = nullptr;
    seat.altKeysHeld = 0;
    seat.seats->hold.keyboardRemoved(std::exchange(seat.keyboardFocused, false));
}

void releasePointer(Seat& seat) {
    if (!seat.pointer) return;
    if (wl_pointer_get_version(seat.pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(seat.pointer);
    else
        wl_pointer_destroy(seat.pointer);
    seat.pointer = nullptr;
    seat.pointerSurface = nullptr;
}

void seatCapabilities(void* data, wl_seat* handle, std::uint32_t capabilities) {
    auto* seat = static_cast<Seat*>(data);
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (keyboard && !seat->keyboard) {
        seat->keyboard = wl_seat_get_keyboard(handle);
        wl_keyboard_add_listener(seat->keyboard, &keyboardListener, seat);
        seat->seats->hold.keyboardAdded();
    } else if (!keyboard) {
        releaseKeyboard(*seat);
    }
    if (pointer && !seat->pointer) {
        seat->pointer = wl_seat_get_pointer(handle);
        wl_pointer_add_listener(seat->pointer, &pointerListener, seat);
    } else if (!pointer) {
        releasePointer(*seat);
    }
}

void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener{seatCapabilities, seatName};

void release(Seat& seat) {
    releaseKeyboard(seat);
    releasePointer(seat);
    if (wl_seat_get_version(seat.seat) >= WL_SEAT_RELEASE_SINCE_VERSION)
        wl_seat_release(seat.seat);
    else
        wl_seat_destroy(seat.seat);
}

}  // namespace

Seats::~Seats() {
    for (const auto& seat : seats_) release(*seat);
}

void Seats::add(std::uint32_t global, wl_seat* handle) {
    auto seat = std::make_unique<Seat>();
    seat->seats = this;
    seat->global = global;
    seat->seat = handle;
    wl_seat_add_listener(handle, &seatListener, seat.get());
    seats_.push_back(std::move(seat));
}

void Seats::remove(std::uint32_t global) {
    auto found = std::find_if(seats_.begin(), seats_.end(),
                              [&](const auto& seat) { return seat->global == global; });
    if (found == seats_.end()) return;
    release(**found);
    seats_.erase(found);
}

void Seats::forgetSurface(wl_surface* surface) {
    for (auto& seat : seats_)
        if (seat->pointerSurface == surface) seat->pointerSurface = nullptr;
}

}  // namespace platform::wayland
