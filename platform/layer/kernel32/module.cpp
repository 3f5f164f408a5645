// The program's own module and how it was started.
#include "platform/layer/kernel32/module.h"

#include "platform/host/layer_control.h"
#include "platform/layer/common/tracing.h"

#include <cstring>

using namespace platform;

namespace platform::kernel32 {
namespace {
// Only the address of this variable is used, as a non-null handle that no other object shares. Its
// value is never read.
int moduleToken = 0;
std::optional<WORD> startupShowWindow;
}  // namespace

HMODULE programModule() { return reinterpret_cast<HMODULE>(&moduleToken); }

void resetStartupInfo() { startupShowWindow.reset(); }

}  // namespace platform::kernel32

// An empty value makes GetStartupInfoA report no show command. A value stays in force until the
// next call or resetStartupInfo().
void platform::setStartupShowWindow(std::optional<WORD> showWindow) {
    kernel32::startupShowWindow = showWindow;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    trace::TracedCall traced({.name = "GetModuleHandleA", .text = moduleName ? moduleName : ""});
    // Only the program itself is loaded.
    return traced.value(moduleName ? HMODULE{nullptr} : kernel32::programModule());
}

void WINAPI GetStartupInfoA(STARTUPINFOA* startupInfo) {
    trace::TracedCall traced({.name = "GetStartupInfoA"});
    if (!startupInfo) return;
    // Clearing first leaves every field not set below null or zero. With dwFlags at 0, the program
    // knows that wShowWindow carries nothing.
    std::memset(startupInfo, 0, sizeof(STARTUPINFOA));
    startupInfo->cb = sizeof(STARTUPINFOA);
    if (kernel32::startupShowWindow) {
        startupInfo->dwFlags = STARTF_USESHOWWINDOW;
        startupInfo->wShowWindow = *kernel32::startupShowWindow;
    }
    // Recorded last because the values exist only once the structure is filled in.
    traced.call().flags = startupInfo->dwFlags;
    traced.call().wParam = startupInfo->wShowWindow;
}
