#include "platform/hosted/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform::hosted {
namespace {

constexpr int endSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t endSignal = 0;  // the first one that came
int wakeEnds[2] = {-1, -1};

void noteEnd(int signal) {
    const int saved = errno;
    if (endSignal == 0) endSignal = signal;
    if (wakeEnds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(wakeEnds[1], &byte, 1);
    }
    errno = saved;
}

// Last of the exit handlers (it is registered before the others): their
// work, such as the report of frames shown, is done by then.
void endBySignal() {
    if (endSignal == 0) return;
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(endSignal, &standard, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, endSignal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(endSignal);
}

}  // namespace

void catchEndSignals() {
    if (wakeEnds[0] < 0 && pipe2(wakeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        wakeEnds[0] = wakeEnds[1] = -1;
    static const bool registered = std::atexit(endBySignal) == 0;
    (void)registered;
    struct sigaction action {};
    action.sa_handler = noteEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endSignals) sigaction(signal, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGUSR1, &ignore, nullptr);
}

bool endRequested() { return endSignal != 0; }

int endSignalDescriptor() { return wakeEnds[0]; }

}  // namespace platform::hosted
