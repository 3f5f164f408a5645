#include "tools/frame/temporary_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <vector>

namespace {

// Every signal whose default action ends the process, except SIGKILL and
// SIGSTOP, which cannot be caught, and SIGXFSZ, which is ignored. The
// faults (SIGSEGV and its kind) are there too: a crash leaves no
// temporary either.
std::vector<int> endingSignals() {
    std::vector<int> numbers = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,  SIGPWR};
#ifdef SIGSTKFLT
    numbers.push_back(SIGSTKFLT);
#endif
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) numbers.push_back(number);
    return numbers;
}

// Read by the handler: the name lives in pendingName, and pendingPath points
// at it only while the file exists.
std::string pendingName;
const char* volatile pendingPath = nullptr;

void removeAndDie(int signalNumber) {
    const char* path = pendingPath;
    if (path != nullptr) unlink(path);
    // Die of the same signal, so the caller sees how the tool ended. It is
    // held until the handler returns; a fault's instruction then faults
    // again, under the default action.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

sigset_t cleanedSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : endingSignals()) sigaddset(&set, number);
    return set;
}

}  // namespace

void removeTemporaryOnSignals() {
    signal(SIGXFSZ, SIG_IGN);
    const sigset_t held = cleanedSet();
    for (int number : endingSignals()) {
        struct sigaction previous = {};
        if (sigaction(number, nullptr, &previous) != 0) continue;
        const bool plain = (previous.sa_flags & SA_SIGINFO) == 0;
        if (!plain || previous.sa_handler != SIG_DFL) continue;
        struct sigaction action = {};
        action.sa_handler = removeAndDie;
        action.sa_mask = held;
        sigaction(number, &action, nullptr);
    }
}

void holdSignals() {
    const sigset_t set = cleanedSet();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void releaseSignals() {
    const sigset_t set = cleanedSet();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void setPendingTemporary(const std::string& path) {
    pendingPath = nullptr;
    pendingName = path;
    if (!pendingName.empty()) pendingPath = pendingName.c_str();
}
