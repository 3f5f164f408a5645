/*
 * Rebuilds a WinMain call from separate arguments and returns its result as the exit code.
 */
#include "platform/entry/win_main_call.h"

#include "platform/platform.h"

namespace platform {

int callWinMain(const std::vector<std::string>& arguments) {
    std::string commandLine;
    // Joined without quoting: {"/p", "12"} becomes "/p 12", and an empty list an empty string.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) commandLine += ' ';
        commandLine += arguments[i];
    }
    STARTUPINFOA startupInfo{};
    startupInfo.cb = sizeof startupInfo;
    GetStartupInfoA(&startupInfo);
    const int showCommand =
        (startupInfo.dwFlags & STARTF_USESHOWWINDOW) ? startupInfo.wShowWindow : SW_SHOWDEFAULT;
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), showCommand);
}

}  // namespace platform
