/*
 * Reports on stderr why the desktop is lost, then ends the process without running destructors.
 */
#include "platform/desktop/desktop_end.h"

#include <cstdio>
#include <cstdlib>

namespace platform::desktop {

void endForLostDesktop(const std::string& why) {
    std::fprintf(stderr, "marevo: %s\n", why.c_str());
    std::_Exit(kDesktopLostStatus);
}

}  // namespace platform::desktop
