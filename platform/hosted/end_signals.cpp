#include "platform/hosted/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform::hosted {
namespace {

constexpr int endSignals[] = {SIGTERM, SIGINT, SIGHUP};

// How long the orderly end may take once asked for. It takes milliseconds;
// only a wait on an X server that does not answer (stopped, or never
// finishing the connect) takes longer, and the daemon wants the saver gone
// within a second whatever the server does.
constexpr suseconds_t orderlyEndMicroseconds = 400'000;

volatile sig_atomic_t endSignal = 0;  // the first one that came
int wakeEnds[2] = {-1, -1};

// Ends the process by the end signal, its default action, now.
void dieOfEndSignal() {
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

// The orderly end did not come in time.
void endAtOnce(int) { dieOfEndSignal(); }

void noteEnd(int signal) {
    const int saved = errno;
    if (endSignal == 0) {
        endSignal = signal;
        const itimerval backstop{{0, 0}, {0, orderlyEndMicroseconds}};
        setitimer(ITIMER_REAL, &backstop, nullptr);
    }
    if (wakeEnds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = write(wakeEnds[1], &byte, 1);
    }
    errno = saved;
}

// Last of the exit handlers (it is registered before the others): their
// work, such as the report of frames shown, is done by then.
void endBySignal() {
    if (endSignal != 0) dieOfEndSignal();
}

}  // namespace

void catchEndSignals() {
    if (wakeEnds[0] < 0 && pipe2(wakeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        wakeEnds[0] = wakeEnds[1] = -1;
    static const bool registered = std::atexit(endBySignal) == 0;
    (void)registered;
    struct sigaction backstop {};
    backstop.sa_handler = endAtOnce;
    sigemptyset(&backstop.sa_mask);
    sigaction(SIGALRM, &backstop, nullptr);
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
