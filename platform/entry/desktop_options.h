// The desktop saver's options, read from the environment once as it
// starts: no other part of it reads these variables.
#pragma once

#include "platform/desktop/desktop_options.h"

namespace platform::entry {

using desktop::DesktopOptions;

// Everything but the window arguments, which main takes from the command line.
DesktopOptions readDesktopOptions();

}  // namespace platform::entry
