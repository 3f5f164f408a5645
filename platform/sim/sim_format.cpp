// Call records as text, one line each, with the platform's names for
// messages and results.
#include "platform/sim/sim.h"

#include <cstdio>
#include <ostream>
#include <sstream>

namespace sim {
namespace {

// Turns one recorded call into one line of text. formatCall writes the sequence number and name,
// then those fields that are set, then the outcome after an arrow. Message numbers and results go
// through lookup switches that fall back to hexadecimal, so a value without an entry still shows
// up in the line. The stream operators give rectangles and calls the same text wherever they are
// printed. Nothing here keeps state, so the functions can be called in any order.
const char* messageName(UINT message) {
    switch (message) {
        case WM_DESTROY:
            return "WM_DESTROY";
        case WM_ACTIVATE:
            return "WM_ACTIVATE";
        case WM_PAINT:
            return "WM_PAINT";
        case WM_CLOSE:
            return "WM_CLOSE";
        case WM_QUIT:
            return "WM_QUIT";
        case WM_ERASEBKGND:
            return "WM_ERASEBKGND";
        case WM_SETCURSOR:
            return "WM_SETCURSOR";
        case WM_DISPLAYCHANGE:
            return "WM_DISPLAYCHANGE";
        case WM_KEYDOWN:
            return "WM_KEYDOWN";
        case WM_KEYUP:
            return "WM_KEYUP";
        case WM_SYSKEYDOWN:
            return "WM_SYSKEYDOWN";
        case WM_SYSKEYUP:
            return "WM_SYSKEYUP";
        case WM_MOUSEMOVE:
            return "WM_MOUSEMOVE";
        case WM_LBUTTONDOWN:
            return "WM_LBUTTONDOWN";
        case WM_LBUTTONUP:
            return "WM_LBUTTONUP";
        case WM_RBUTTONDOWN:
            return "WM_RBUTTONDOWN";
        case WM_RBUTTONUP:
            return "WM_RBUTTONUP";
        case WM_MBUTTONDOWN:
            return "WM_MBUTTONDOWN";
        case WM_MBUTTONUP:
            return "WM_MBUTTONUP";
        case WM_MOUSEWHEEL:
            return "WM_MOUSEWHEEL";
        default:
            // Null rather than a text, so that message() can tell an unlisted number and print it
            // in hexadecimal.
            return nullptr;
    }
}

// Unlisted messages are padded to at least four digits: 0x400 becomes 0x0400. The longest text, 0x
// and eight digits, fits the buffer with its terminator.
std::string message(UINT value) {
    if (const char* name = messageName(value)) return name;
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// No padding: 255 becomes 0xFF. The longest text is 0x, sixteen digits and the terminator, 19
// characters.
std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

// Decides whether formatCall shows the call's result or its plain value. The two free functions
// are matched by name, whatever object kind they carry; another free function that returns an
// HRESULT has to be added here. Release is left out because it returns a reference count, not an
// HRESULT.
bool isDirectDrawCall(const Call& call) {
    return call.name == "DirectDrawEnumerateExA" || call.name == "DirectDrawCreateEx" ||
           (call.object != ObjectKind::none && call.object != ObjectKind::window &&
            call.name != "Release");
}

}  // namespace

// Each case needs a value of its own: adding a second name for a listed result would not compile.
std::string resultName(HRESULT result) {
    switch (result) {
        case DD_OK:
            return "DD_OK";
        case DDERR_GENERIC:
            return "DDERR_GENERIC";
        case DDERR_UNSUPPORTED:
            return "DDERR_UNSUPPORTED";
        case DDERR_INVALIDPARAMS:
            return "DDERR_INVALIDPARAMS";
        case DDERR_OUTOFMEMORY:
            return "DDERR_OUTOFMEMORY";
        case DDERR_INVALIDMODE:
            return "DDERR_INVALIDMODE";
        case DDERR_INVALIDCAPS:
            return "DDERR_INVALIDCAPS";
        case DDERR_INVALIDOBJECT:
            return "DDERR_INVALIDOBJECT";
        case DDERR_INVALIDPIXELFORMAT:
            return "DDERR_INVALIDPIXELFORMAT";
        case DDERR_INVALIDRECT:
            return "DDERR_INVALIDRECT";
        case DDERR_NOCOOPERATIVELEVELSET:
            return "DDERR_NOCOOPERATIVELEVELSET";
        case DDERR_NOEXCLUSIVEMODE:
            return "DDERR_NOEXCLUSIVEMODE";
        case DDERR_SURFACEBUSY:
            return "DDERR_SURFACEBUSY";
        case DDERR_SURFACELOST:
            return "DDERR_SURFACELOST";
        case DDERR_WASSTILLDRAWING:
            return "DDERR_WASSTILLDRAWING";
        case DDERR_INVALIDDIRECTDRAWGUID:
            return "DDERR_INVALIDDIRECTDRAWGUID";
        case DDERR_PRIMARYSURFACEALREADYEXISTS:
            return "DDERR_PRIMARYSURFACEALREADYEXISTS";
        case DDERR_EXCLUSIVEMODEALREADYSET:
            return "DDERR_EXCLUSIVEMODEALREADYSET";
        case DDERR_NOTLOCKED:
            return "DDERR_NOTLOCKED";
        case DDERR_WRONGMODE:
            return "DDERR_WRONGMODE";
        default:
            // Going through 32 unsigned bits keeps a negative result at eight digits: 0x8000FFFF
            // prints as it is, without sign extension to sixteen.
            return hex(static_cast<std::uint32_t>(result));
    }
}

// Numbers that are zero are left out, so a missing field means zero or unset. A ShowWindow with
// sequence 7, device -1, window 0x1, flags 5 and value 0, all else unset, reads "#7 ShowWindow
// window=0x1 flags=0x5 -> 0".
std::string formatCall(const Call& call) {
    std::ostringstream out;
    out << '#' << call.sequence << ' ' << call.name;
    // Display 0 is a real device, so only negative numbers count as no device.
    if (call.device >= 0) out << " device=" << call.device;
    if (call.object != ObjectKind::none && call.object != ObjectKind::window)
        out << " object=" << platform::objectKindName(call.object);
    if (call.window) out << " window=" << hex(reinterpret_cast<std::uintptr_t>(call.window));
    // A filter range may start at 0, so either end being set prints the field: 0 to 0x101 gives
    // "0x0000..WM_KEYUP". Without an upper end only the single message is shown.
    if (call.message || call.messageMax) {
        out << " message=" << message(call.message);
        if (call.messageMax) out << ".." << message(call.messageMax);
    }
    if (call.retrieved) out << " got=" << message(call.retrieved);
    if (call.wParam) out << " wParam=" << hex(call.wParam);
    // A negative lParam is widened with its sign: -1 prints as sixteen F digits.
    if (call.lParam) out << " lParam=" << hex(static_cast<std::uint64_t>(call.lParam));
    if (call.flags) out << " flags=" << hex(call.flags);
    if (call.caps) out << " caps=" << hex(call.caps);
    // One nonzero side is enough to print both, so a width of 640 without a height shows as 640x0.
    if (call.width || call.height) out << " size=" << call.width << 'x' << call.height;
    if (call.bitsPerPixel) out << " bpp=" << call.bitsPerPixel;
    if (call.refreshRate) out << " refresh=" << call.refreshRate;
    // Tested for presence, not content: an empty rectangle that was passed is still printed.
    if (call.rect) out << " rect=" << *call.rect;
    if (call.sourceRect) out << " source=" << *call.sourceRect;
    if (!call.text.empty()) out << " text=\"" << call.text << '"';
    if (!call.caption.empty()) out << " caption=\"" << call.caption << '"';
    if (isDirectDrawCall(call))
        out << " -> " << resultName(call.result);
    else
        out << " -> " << call.value;
    if (call.injected) out << " [injected]";
    if (!call.problem.empty()) out << " PROBLEM: " << call.problem;
    return out.str();
}

}  // namespace sim

// In the global namespace because RECT is there: argument-dependent lookup then finds the operator
// from inside library templates too.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Corners as stored: {0, 0, 640, 480} prints as (0,0)-(640,480).
std::ostream& operator<<(std::ostream& out, const RECT& rect) {
    return out << '(' << rect.left << ',' << rect.top << ")-(" << rect.right << ',' << rect.bottom
               << ')';
}

std::ostream& operator<<(std::ostream& out, const platform::Call& call) {
    return out << sim::formatCall(call);
}
