// An optional observer of every call the program makes into the layer. The
// simulated host uses it to keep a call log and to make chosen calls fail;
// other hosts leave it unset.
#pragma once

#include "platform/api/ddraw.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The layer's objects, as the log names them.
enum class ObjectKind { none, directDraw, primarySurface, workSurface, palette, window };

const char* objectKindName(ObjectKind kind);

// One call with the arguments that matter. Fields that a call does not use
// keep their defaults.
struct Call {
    std::uint64_t sequence = 0;  // numbered in the order the calls began
    // The platform's name ("SetDisplayMode", "Release", "WindowProc"), always
    // a literal: naming a call builds no string, traced or not.
    std::string_view name;
    int device = -1;                       // the display the call concerns; -1 when none
    ObjectKind object = ObjectKind::none;  // whose method ran (Release: what was released)
    DWORD flags = 0;  // flags; also ShowWindow's command, MessageBoxA's type, Peek's removal
    DWORD caps = 0;   // CreateSurface: ddsCaps.dwCaps; CreateWindowExA: extended style
    DWORD width = 0;
    DWORD height = 0;
    DWORD bitsPerPixel = 0;
    DWORD refreshRate = 0;
    std::optional<RECT> rect;        // destination or locked rectangle (absent: whole surface)
    std::optional<RECT> sourceRect;  // Blt's source rectangle
    HWND window = nullptr;
    UINT message = 0;     // messages: the message, or Peek/Get's filter minimum
    UINT messageMax = 0;  // Peek/Get's filter maximum
    UINT retrieved = 0;   // Peek/Get: the message found
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::string text;         // class name, message box text
    std::string caption;      // message box caption, window title
    HRESULT result = DD_OK;   // what a DirectDraw call returned
    std::intptr_t value = 0;  // what any other call returned (BOOL, count, handle)
    bool injected = false;    // the result came from the observer, the call did nothing
    std::string problem;      // a misuse the layer caught (e.g. Release of a released object)
};

class CallObserver {
public:
    // Before the call takes effect. A result returned here makes the call
    // fail with it (non-HRESULT calls fail in their own way: null, FALSE, 0)
    // without doing anything.
    virtual std::optional<HRESULT> callBegins(const Call& call) = 0;

    // After the call, with the same sequence number and its results filled in.
    virtual void callEnds(const Call& call) = 0;

protected:
    ~CallObserver() = default;
};

// Null removes the observer.
void setCallObserver(CallObserver* observer);

}  // namespace platform
