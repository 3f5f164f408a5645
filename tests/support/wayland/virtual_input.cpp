#include "tests/support/wayland/virtual_input.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstring>
#include <ctime>

namespace {

// Names resolved by the compositor's xkbcommon against its own keymap files;
// what clients receive is the compiled map.
constexpr char usKeymap[] =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
    "};\n";

// Milliseconds of a clock that does not jump: 12 s and 345678901 ns give 12345. The cast keeps the
// low 32 bits, so the value wraps about every 49.7 days.
std::uint32_t nowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    auto* connection = static_cast<InputConnection*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && connection->seat == nullptr) {
        connection->seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        connection->keyboardManager =
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        connection->pointerManager =
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    }
}

// Needed although it does nothing: libwayland aborts on an event whose handler is null.
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

// The keymap handed over in a memory file, as the protocol asks.
int keymapFile() {
    const int fd = memfd_create("marevo-test-keymap", MFD_CLOEXEC);
    if (fd < 0) return -1;
    const std::size_t size = sizeof usKeymap;
    if (write(fd, usKeymap, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

InputConnection::InputConnection(const std::string& socketPath) {
    display = wl_display_connect(socketPath.c_str());
    if (display == nullptr) return;
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    wl_display_roundtrip(display);
}

InputConnection::~InputConnection() {
    if (display == nullptr) return;
    // Proxies are freed before the display they hang on; wl_proxy_destroy frees only the client's
    // side and sends nothing.
    for (void* proxy :
         {keyboardManager, pointerManager, static_cast<void*>(seat), static_cast<void*>(registry)})
        if (proxy != nullptr) wl_proxy_destroy(static_cast<wl_proxy*>(proxy));
    // Closing the connection removes every device made on it.
    wl_display_disconnect(display);
}

// A round trip rather than a bare wl_display_flush: it waits until the compositor has processed
// the requests, and fails if one of them was a protocol error.
bool InputConnection::flush() { return display != nullptr && wl_display_roundtrip(display) >= 0; }

VirtualKeyboard::VirtualKeyboard(const std::string& socketPath) : connection_(socketPath) {
    if (connection_.seat == nullptr || connection_.keyboardManager == nullptr) return;
    const int fd = keymapFile();
    if (fd < 0) return;
    auto* keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(
        static_cast<zwp_virtual_keyboard_manager_v1*>(connection_.keyboardManager),
        connection_.seat);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, sizeof usKeymap);
    close(fd);
    if (connection_.flush()) keyboard_ = keyboard;
}

VirtualKeyboard::~VirtualKeyboard() {
    // The destructor's body runs before connection_ is destroyed, so the proxy goes while its
    // display is still open.
    if (keyboard_ != nullptr) wl_proxy_destroy(static_cast<wl_proxy*>(keyboard_));
}

bool VirtualKeyboard::tap(std::uint32_t key) {
    if (!ready()) return false;
    auto* keyboard = static_cast<zwp_virtual_keyboard_v1*>(keyboard_);
    zwp_virtual_keyboard_v1_key(keyboard, nowMilliseconds(), key, WL_KEYBOARD_KEY_STATE_PRESSED);
    zwp_virtual_keyboard_v1_key(keyboard, nowMilliseconds(), key, WL_KEYBOARD_KEY_STATE_RELEASED);
    return connection_.flush();
}

VirtualPointer::VirtualPointer(const std::string& socketPath) : connection_(socketPath) {
    if (connection_.pointerManager == nullptr) return;
    // The seat may be null here: the protocol makes it optional, so only the manager is checked.
    auto* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(
        static_cast<zwlr_virtual_pointer_manager_v1*>(connection_.pointerManager),
        connection_.seat);
    if (connection_.flush()) pointer_ = pointer;
}

VirtualPointer::~VirtualPointer() {
    if (pointer_ != nullptr) wl_proxy_destroy(static_cast<wl_proxy*>(pointer_));
}

bool VirtualPointer::moveTo(int x, int y, int layoutWidth, int layoutHeight) {
    if (!ready() || x < 0 || y < 0 || layoutWidth <= 0 || layoutHeight <= 0) return false;
    auto* pointer = static_cast<zwlr_virtual_pointer_v1*>(pointer_);
    // The position is a share of the given extent: x 960 of 1920 is the middle.
    zwlr_virtual_pointer_v1_motion_absolute(
        pointer, nowMilliseconds(), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
        static_cast<std::uint32_t>(layoutWidth), static_cast<std::uint32_t>(layoutHeight));
    // Marks the motion as a complete group of pointer events; a compositor may hold it back until
    // then.
    zwlr_virtual_pointer_v1_frame(pointer);
    return connection_.flush();
}

bool VirtualPointer::moveBy(int dx, int dy) {
    if (!ready()) return false;
    auto* pointer = static_cast<zwlr_virtual_pointer_v1*>(pointer_);
    // Motion travels in 24.8 fixed point, so 3 pixels are sent as 768.
    zwlr_virtual_pointer_v1_motion(pointer, nowMilliseconds(), wl_fixed_from_int(dx),
                                   wl_fixed_from_int(dy));
    zwlr_virtual_pointer_v1_frame(pointer);
    return connection_.flush();
}
