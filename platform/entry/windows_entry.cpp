// Runs before WinMain (the link wraps it): from here on, every DLL that is
// loaded by name, by the saver's delay-loaded imports or by the system's own
// DLLs, comes from the system folder only, never from the folder the .scr
// was started from, where anyone may have dropped a ddraw.dll or winmm.dll.
#include "platform/platform.h"

extern "C" int WINAPI __real_WinMain(HINSTANCE, HINSTANCE, LPSTR, int);

extern "C" int WINAPI __wrap_WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine,
                                     int showCommand) {
    // Windows 8 and later always have it. Should it fail, the delay-loaded
    // DLLs would be searched for the usual way: stop rather than run so.
    if (!SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) return 0;
    return __real_WinMain(instance, previous, commandLine, showCommand);
}
