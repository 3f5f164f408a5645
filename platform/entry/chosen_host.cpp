// The desktop saver's host: the daemon's window when one was handed over,
// else windows of our own through SDL.
#include "platform/hosted/hosted_host.h"
#include "platform/sdl/sdl_host.h"

namespace platform {

Host& host() {
    if (Host* hosted = hosted::hostedHost()) return *hosted;
    return sdl::sdlHost();
}

}  // namespace platform
