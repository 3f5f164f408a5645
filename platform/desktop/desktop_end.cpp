#include "platform/desktop/desktop_end.h"

#include "platform/desktop/say.h"

#include <cstdlib>

namespace platform::desktop {

void endForLostDesktop(const std::string& why) {
    say("%s", why.c_str());
    std::_Exit(desktopLostStatus);
}

}  // namespace platform::desktop
