/*
 * Keeps the current cursor handle and passes cursor visibility and message boxes on to the host.
 * The host learns only whether a cursor is set, not which one; the handle itself is read back
 * through currentCursor().
 */
#include "platform/host/host.h"
#include "platform/host/layer_control.h"
#include "platform/layer/common/tracing.h"
#include "platform/layer/user32/cursor.h"

using namespace platform;

namespace platform::user32 {
namespace {
HCURSOR cursor = nullptr;
}  // namespace
void resetCursor() { cursor = nullptr; }
}  // namespace platform::user32

HCURSOR platform::currentCursor() { return user32::cursor; }

// The parameter hides the stored cursor of the same name, hence the user32:: prefix below.
HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    trace::TracedCall traced(
        {.name = "SetCursor", .value = reinterpret_cast<std::intptr_t>(cursor)});
    HCURSOR previous = user32::cursor;
    // A refused call changes nothing but still returns the cursor in place.
    if (traced.refused()) return previous;
    user32::cursor = cursor;
    host().setCursorVisible(cursor != nullptr);
    return previous;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    trace::TracedCall traced({.name = "MessageBoxA",
                              .flags = type,
                              .window = owner,
                              .text = text ? text : "",
                              .caption = caption ? caption : "Error"});
    // Zero is MessageBoxA's failure result; no button has that number.
    if (traced.refused()) return traced.value(0);
    return traced.value(
        host().messageBox(owner, text ? text : "", caption ? caption : "Error", type));
}
