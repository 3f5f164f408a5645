#include "platform/hosted/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform::hosted {
namespace {

volatile sig_atomic_t ended = 0;
int wakeEnds[2] = {-1, -1};

void noteEnd(int) {
    const int saved = errno;
    ended = 1;
    if (wakeEnds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(wakeEnds[1], &byte, 1);
    }
    errno = saved;
}

}  // namespace

void catchEndSignals() {
    if (wakeEnds[0] < 0 && pipe2(wakeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        wakeEnds[0] = wakeEnds[1] = -1;
    struct sigaction action {};
    action.sa_handler = noteEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGUSR1, &ignore, nullptr);
}

bool endRequested() { return ended != 0; }

int endSignalDescriptor() { return wakeEnds[0]; }

}  // namespace platform::hosted
