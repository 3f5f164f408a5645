// main of the Linux desktop saver. A saver daemon's window arguments
// (--root, --window-id) make it draw in that window instead of its own; they
// are taken out before the saver sees its command line. A window that cannot
// be used ends the program with one line and exit code 2.
#include "platform/desktop/desktop_end.h"
#include "platform/desktop/first_frame_stamp.h"
#include "platform/entry/chosen_host.h"
#include "platform/entry/desktop_options.h"
#include "platform/entry/win_main_call.h"
#include "platform/entry/window_arguments.h"
#include "platform/hosted/end_signals.h"
#include "platform/hosted/host_window.h"
#include "platform/hosted/hosted_host.h"
#include "platform/sdl/sdl_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
    const platform::entry::DesktopOptions options = platform::entry::readDesktopOptions();
    platform::desktop::stampFrames(options.stampFrames);
    platform::sdl::useSettings({options.xDisplay, options.waylandDisplay, options.scaling});
    platform::entry::chooseDesktopHost(options);
    const platform::entry::WindowArguments arguments = platform::entry::takeWindowArguments(
        {argv + 1, argv + argc}, options.daemonWindow ? options.daemonWindow->c_str() : nullptr);
    std::string problem = arguments.problem;
    if (problem.empty() && arguments.window) {
        // The daemon may end the saver at any moment, start-up included.
        platform::hosted::catchEndSignals();
        auto window =
            platform::hosted::HostWindow::open(*arguments.window, options.xDisplay, problem);
        if (window) platform::hosted::hostIn(std::move(window), options.scaling);
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "marevo: %s\n", problem.c_str());
        return platform::desktop::kDesktopLostStatus;
    }
    return platform::callWinMain(arguments.rest);
}
