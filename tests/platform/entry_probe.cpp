// A WinMain that checks what main handed it: the exit code says which
// argument was wrong (0 when all were right).
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand) {
    const char* expected = std::getenv("MAREVO_EXPECTED_COMMAND_LINE");
    if (instance != GetModuleHandleA(nullptr) || !instance) return 2;
    if (previousInstance) return 3;
    if (!expected || std::strcmp(commandLine, expected) != 0) return 4;
    if (showCommand != SW_SHOWDEFAULT) return 5;
    return 0;
}
