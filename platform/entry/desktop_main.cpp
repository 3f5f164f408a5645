// main of the Linux desktop saver. A saver daemon's window arguments
// (--root, --window-id) make it draw in that window instead of its own; they
// are taken out before the saver sees its command line. A window that cannot
// be used ends the program with one line and exit code 2. --help, -h and
// --version only print, as every command does on Linux (the Windows run
// modes are the saver's own).
#include "marevo_version.h"
#include "platform/desktop/desktop_end.h"
#include "platform/desktop/first_frame_stamp.h"
#include "platform/desktop/resource_shortage.h"
#include "platform/desktop/say.h"
#include "platform/entry/chosen_host.h"
#include "platform/entry/desktop_options.h"
#include "platform/entry/win_main_call.h"
#include "platform/entry/window_arguments.h"
#include "platform/hosted/daemon_window.h"
#include "platform/hosted/daemon_window_host.h"
#include "platform/hosted/end_signals.h"
#include "platform/sdl/sdl_settings.h"
#include "platform/x11/x_authority.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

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

constexpr char usage[] =
    "Usage: marevo [--root] [--window-id ID] [/s | /c | /p]\n"
    "A moving, lit relief, as a screen saver.\n"
    "\n"
    "  (nothing), /s     full screen on every display, until a key or a mouse move\n"
    "  --root            draw in the window named by $XSCREENSAVER_WINDOW (a saver\n"
    "                    daemon's), or without it on the display's root window\n"
    "  --window-id ID    draw in the window ID (0x hexadecimal or decimal)\n"
    "  /c, /p            settings, preview: there are none (ends with status 1)\n"
    "  -h, --help        print this text\n"
    "  --version         print the version\n"
    "\n"
    "To list it in XScreenSaver: marevo-xscreensaver add. On sway (Wayland):\n"
    "swayidle -w timeout 300 marevo. See marevo(6).\n";

// Prints the usage or the version where the command line asks for one
// (the first such argument counts); whether it did.
bool printedInformation(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("marevo " MAREVO_VERSION_TEXT "\n", stdout);
            return true;
        }
    }
    return false;
}

// Memory that cannot be had ends the program with the true reason, wherever
// it was asked for, instead of an abort on an uncaught std::bad_alloc.
void outOfMemory() { platform::desktop::endOutOf("memory"); }

}  // namespace

int main(int argc, char** argv) {
    std::set_new_handler(outOfMemory);
    holdStandardDescriptors();
    if (printedInformation(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
    const platform::entry::DesktopOptions options = platform::entry::readDesktopOptions();
    platform::desktop::stampFrames(options.stampFrames);
    platform::sdl::useSettings({options.xDisplay, options.waylandDisplay, options.scaling});
    platform::entry::chooseDesktopHost(options);
    const platform::entry::WindowArguments arguments = platform::entry::takeWindowArguments(
        {argv + 1, argv + argc}, options.daemonWindow ? options.daemonWindow->c_str() : nullptr);
    std::string problem = arguments.problem;
    // Xlib would read an endless authority file for ever before it
    // connects: the X desktop counts as unreachable.
    const bool hosted = arguments.window || arguments.rootWindow;
    const bool onX = hosted || !platform::entry::onWayland(options);
    const std::string authority = onX && !options.xDisplay.empty()
                                      ? platform::x11::unreadableAuthority(options.xAuthority)
                                      : std::string();
    if (problem.empty() && !authority.empty()) {
        if (!hosted) {
            // As for any other display that cannot be opened: no window, 0.
            platform::desktop::say("cannot open display %s: %s", options.xDisplay.c_str(),
                                   authority.c_str());
            return 0;
        }
        problem = "cannot reach the X display \"" + options.xDisplay + "\": " + authority;
    }
    if (problem.empty() && hosted) {
        // The daemon may end the saver at any moment, start-up included.
        platform::hosted::catchEndSignals();
        auto window =
            arguments.window
                ? platform::hosted::DaemonWindow::open(*arguments.window, options.xDisplay, problem)
                : platform::hosted::DaemonWindow::openRoot(options.xDisplay, problem);
        if (window) platform::hosted::hostInDaemonWindow(std::move(window), options.scaling);
    }
    if (!problem.empty()) {
        platform::desktop::say("%s", problem.c_str());
        return platform::desktop::desktopLostStatus;
    }
    return platform::callWinMain(arguments.rest);
}
