#include "tools/frame/temporary_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace {

constexpr int cleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler: the name lives in pendingName, and pendingPath points
// at it only while the file exists.
std::string pendingName;
const char* volatile pendingPath = nullptr;

void removeAndDie(int signalNumber) {
    const char* path = pendingPath;
    if (path != nullptr) unlink(path);
    // Die of the same signal, so the caller sees how the tool ended.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

sigset_t cleanedSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : cleanedSignals) sigaddset(&set, number);
    return set;
}

}  // namespace

void removeTemporaryOnSignals() {
    for (int number : cleanedSignals) {
        struct sigaction previous = {};
        sigaction(number, nullptr, &previous);
        if (previous.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = removeAndDie;
        action.sa_mask = cleanedSet();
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
