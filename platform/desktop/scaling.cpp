#include "platform/desktop/scaling.h"

#include <cstring>

namespace platform::desktop {

Scaling scalingNamed(const char* name) {
    if (!name) return Scaling::suited;
    if (std::strcmp(name, "server") == 0) return Scaling::byServer;
    if (std::strcmp(name, "surface") == 0) return Scaling::here;
    return Scaling::suited;
}

}  // namespace platform::desktop
