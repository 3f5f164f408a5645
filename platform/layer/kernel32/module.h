#pragma once

#include "platform/api/win32.h"

namespace platform::kernel32 {

// The handle GetModuleHandleA(nullptr) gives.
HMODULE programModule();

void resetStartupInfo();

}  // namespace platform::kernel32
