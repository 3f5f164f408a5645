#include "platform/wayland/close_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace platform::wayland {
namespace {

// Reached from the handler: the pipe's ends.
int wake[2] = {-1, -1};

void noteSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(wake[1], &byte, 1);
    errno = saved;
}

}  // namespace

void catchCloseSignals() {
    if (wake[0] >= 0 || pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT}) sigaction(signal, &action, nullptr);
}

int closeSignalDescriptor() { return wake[0]; }

bool takeCloseSignal() {
    if (wake[0] < 0) return false;
    char bytes[16];
    bool came = false;
    while (read(wake[0], bytes, sizeof bytes) > 0) came = true;
    return came;
}

}  // namespace platform::wayland
