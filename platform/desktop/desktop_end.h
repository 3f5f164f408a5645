// The end of a desktop saver whose desktop cannot (or can no longer) show
// it: one line on stderr saying why, and exit status 2. Nothing more is
// asked of the display server on the way out: no atexit handler runs (each
// would talk to a server that may be gone, and wait for ever for its answer).
#pragma once

#include <string>

namespace platform::desktop {

constexpr int desktopLostStatus = 2;

// Writes "marevo: <why>" and ends the process with desktopLostStatus.
[[noreturn]] void endForLostDesktop(const std::string& why);

}  // namespace platform::desktop
