// What the delay-loaded calls do when DDRAW.dll or WINMM.dll cannot be had
// from the system folder: instead of the loader's exception (a crash box),
// each call gets a stand-in with the real one's signature, so the saver's own
// failure handling answers. Without DirectDraw that is the usual start-up
// box, "DirectDrawCreateEx FAILED".
#include "platform/platform.h"

#include <delayimp.h>

#include <cstring>

namespace {

// Reports what every DirectDraw reports, the primary display driver (no
// GUID), so that start-up goes on to create it and fails there.
HRESULT WINAPI enumerateWithoutDirectDraw(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD) {
    char description[] = "Primary Display Driver";
    char name[] = "display";
    callback(nullptr, description, name, context, nullptr);
    return DD_OK;
}

HRESULT WINAPI createWithoutDirectDraw(GUID*, LPVOID* directDraw, REFIID, IUnknown*) {
    if (directDraw != nullptr) *directDraw = nullptr;
    return DDERR_NODIRECTDRAWSUPPORT;
}

// The same millisecond count since start-up that timeGetTime gives.
DWORD WINAPI timeWithoutMultimedia() { return GetTickCount(); }

// GetProcAddress's type, which every function pointer is handed out as.
template <typename Function>
FARPROC asProcAddress(Function* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

struct StandIn {
    const char* dll;
    const char* function;
    FARPROC address;
};

const StandIn standIns[] = {
    {"DDRAW.dll", "DirectDrawEnumerateExA", asProcAddress(enumerateWithoutDirectDraw)},
    {"DDRAW.dll", "DirectDrawCreateEx", asProcAddress(createWithoutDirectDraw)},
    {"WINMM.dll", "timeGetTime", asProcAddress(timeWithoutMultimedia)},
};

FARPROC WINAPI onDelayLoadFailure(unsigned notification, PDelayLoadInfo info) {
    if (notification == dliFailLoadLib) {
        // A module that exports nothing: looking the call up in it fails,
        // which brings the lookup here again (dliFailGetProc) for the
        // stand-in. Nothing is loaded from anywhere else.
        return reinterpret_cast<FARPROC>(GetModuleHandleW(nullptr));
    }
    if (notification != dliFailGetProc || !info->dlp.fImportByName) return nullptr;
    for (const StandIn& standIn : standIns) {
        if (_stricmp(info->szDll, standIn.dll) == 0 &&
            std::strcmp(info->dlp.szProcName, standIn.function) == 0) {
            return standIn.address;
        }
    }
    return nullptr;
}

}  // namespace

// The delay-load helper of the toolchain's runtime asks this hook (declared
// by delayimp.h) before it raises its exception.
PfnDliHook __pfnDliFailureHook2 = onDelayLoadFailure;
