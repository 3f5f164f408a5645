// Win32 names that may be numbers instead: a value below 0x10000 in place
// of the pointer (class atoms, resource numbers).
#pragma once

#include "platform/api/win32.h"

#include <string>

namespace platform {

bool isAtom(LPCSTR name);

// How the call log shows a name: its text, "#n" for a number, empty for null.
std::string nameText(LPCSTR name);

}  // namespace platform
