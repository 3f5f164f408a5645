#include "platform/desktop/resource_shortage.h"

#include "platform/desktop/desktop_end.h"
#include "platform/desktop/say.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::desktop {

// What starting on an X desktop takes at once beside the standard three:
// the connection, a library being loaded, the authority file (measured:
// the saver starts under `ulimit -n 6`, not under 5). A failed step has
// often let go of its descriptor again by the time it is looked into.
constexpr int descriptorsNeeded = 3;

bool outOfDescriptors() {
    int probes[descriptorsNeeded];
    int opened = 0;
    int failure = 0;
    for (; opened < descriptorsNeeded; ++opened) {
        probes[opened] = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (probes[opened] < 0) {
            failure = errno;
            break;
        }
    }
    for (int i = 0; i < opened; ++i) close(probes[i]);
    return failure == EMFILE || failure == ENFILE;
}

void endOutOf(const char* resource) {
    // No std::string: there may be no memory for one.
    say("out of %s", resource);
    std::_Exit(desktopLostStatus);
}

void endIfOutOfResources(const char* error) {
    if (error && std::strcmp(error, "Out of memory") == 0) endOutOf("memory");
    if (outOfDescriptors()) endOutOf("file descriptors");
}

}  // namespace platform::desktop
