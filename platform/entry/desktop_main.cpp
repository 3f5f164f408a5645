// main of the Linux desktop saver. A saver daemon's window arguments
// (--root, --window-id) make it draw in that window instead of its own; they
// are taken out before the saver sees its command line. A window that cannot
// be used ends the program with one line and exit code 2.
#include "platform/entry/win_main_call.h"
#include "platform/hosted/end_signals.h"
#include "platform/hosted/host_window.h"
#include "platform/hosted/hosted_host.h"
#include "platform/hosted/window_arguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// A daemon may start us with standard input, output or error closed. The
// next descriptors opened (the end signals' pipe, the X connection) would
// then take those numbers, and a line meant for stderr would go into the X
// server's stream. /dev/null holds each closed one instead.
void holdStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int opened = open("/dev/null", O_RDWR);
            if (opened >= 0 && opened != fd) close(opened);
        }
}

}  // namespace

int main(int argc, char** argv) {
    holdStandardDescriptors();
    const platform::hosted::WindowArguments arguments = platform::hosted::takeWindowArguments(
        {argv + 1, argv + argc}, std::getenv("XSCREENSAVER_WINDOW"));
    std::string problem = arguments.problem;
    if (problem.empty() && arguments.window) {
        // The daemon may end the saver at any moment, start-up included.
        platform::hosted::catchEndSignals();
        auto window = platform::hosted::HostWindow::open(*arguments.window, problem);
        if (window) platform::hosted::hostIn(std::move(window));
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "marevo: %s\n", problem.c_str());
        return 2;
    }
    return platform::callWinMain(arguments.rest);
}
