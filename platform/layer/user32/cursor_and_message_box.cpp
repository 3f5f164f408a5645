#include "platform/host/layer_control.h"
#include "platform/host/host.h"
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

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    Call call;
    call.name = "SetCursor";
    call.value = reinterpret_cast<std::intptr_t>(cursor);
    trace::TracedCall traced(std::move(call));
    HCURSOR previous = user32::cursor;
    if (traced.injected() && *traced.injected() != DD_OK) return previous;
    user32::cursor = cursor;
    host().setCursorVisible(cursor != nullptr);
    return previous;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    Call call;
    call.name = "MessageBoxA";
    call.window = owner;
    call.text = text ? text : "";
    call.caption = caption ? caption : "Error";
    call.flags = type;
    trace::TracedCall traced(std::move(call));
    if (traced.injected() && *traced.injected() != DD_OK) return traced.value(0);
    return traced.value(host().messageBox(owner, text ? text : "", caption ? caption : "Error", type));
}
