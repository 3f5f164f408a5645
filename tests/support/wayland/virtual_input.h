// A keyboard and a pointer that the tests make on a wlroots compositor (sway)
// through the virtual-keyboard and virtual-pointer protocols, each on its
// own connection: made before or after the saver starts, gone when
// destroyed, as a USB device plugged in and pulled out.
#pragma once

#include <cstdint>
#include <string>

struct wl_display;
struct wl_registry;
struct wl_seat;

// One client connection and the globals the devices need.
class InputConnection {
public:
    // socketPath: the compositor's socket, as an absolute path.
    explicit InputConnection(const std::string& socketPath);
    ~InputConnection();
    InputConnection(const InputConnection&) = delete;
    InputConnection& operator=(const InputConnection&) = delete;

    // Sends what was asked and waits until the compositor has handled it.
    bool flush();

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    void* keyboardManager = nullptr;
    void* pointerManager = nullptr;
};

class VirtualKeyboard {
public:
    // A keyboard with a plain "us" keymap on the compositor's seat.
    explicit VirtualKeyboard(const std::string& socketPath);
    ~VirtualKeyboard();
    bool ready() const { return keyboard_ != nullptr; }
    // Presses and releases the key (a Linux evdev key code, 57 is space).
    bool tap(std::uint32_t key);

private:
    InputConnection connection_;
    void* keyboard_ = nullptr;
};

class VirtualPointer {
public:
    explicit VirtualPointer(const std::string& socketPath);
    ~VirtualPointer();
    bool ready() const { return pointer_ != nullptr; }
    // To (x, y) of the whole layout of outputs, width x height in size.
    bool moveTo(int x, int y, int layoutWidth, int layoutHeight);
    // By (dx, dy) pixels from where it is.
    bool moveBy(int dx, int dy);

private:
    InputConnection connection_;
    void* pointer_ = nullptr;
};
