// main of the Linux desktop saver. A saver daemon's window arguments
// (--root, --window-id) make it draw in that window instead of its own; they
// are taken out before the saver sees its command line. A window that cannot
// be used ends the program with one line and exit code 2, as an option it
// does not know and a MAREVO_DESKTOP naming no host do, before any window.
// --help, -h and --version only print, as every command does on Linux (the
// Windows run modes, dashed forms included, are the saver's own).
#include "common/shown_text.h"
#include "marevo_version.h"
#include "platform/desktop/first_frame_stamp.h"
#include "platform/desktop/resource_shortage.h"
#include "platform/desktop/say.h"
#include "platform/entry/desktop_options.h"
#include "platform/entry/host_table.h"
#include "platform/entry/win_main_call.h"
#include "platform/entry/window_arguments.h"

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

// A command line or a setting the saver cannot take: one line saying which,
// before any window.
constexpr int wrongUseStatus = 2;

// Memory that cannot be had ends the program with the true reason, wherever
// it was asked for, instead of an abort on an uncaught std::bad_alloc.
void outOfMemory() { platform::desktop::endOutOf("memory"); }

}  // namespace

int main(int argc, char** argv) {
    std::set_new_handler(outOfMemory);
    holdStandardDescriptors();
    if (printedInformation(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 1;
    platform::entry::DesktopOptions options = platform::entry::readDesktopOptions();
    platform::desktop::stampFrames(options.stampFrames);
    const platform::entry::WindowArguments arguments = platform::entry::takeWindowArguments(
        {argv + 1, argv + argc}, options.daemonWindow ? options.daemonWindow->c_str() : nullptr);
    if (!arguments.problem.empty()) {
        platform::desktop::say("%s", arguments.problem.c_str());
        return wrongUseStatus;
    }
    if (const std::optional<std::string> unknown = platform::entry::unknownOption(arguments.rest)) {
        platform::desktop::say("unknown option %s (see marevo --help)",
                               shownText(*unknown).c_str());
        return wrongUseStatus;
    }
    if (!options.desktop.empty() && !platform::entry::namesHost(options.desktop)) {
        platform::desktop::say("MAREVO_DESKTOP=%s is not a desktop: use %s, or leave it unset",
                               shownText(options.desktop).c_str(),
                               platform::entry::desktopNames().c_str());
        return wrongUseStatus;
    }
    options.window = arguments.window;
    options.rootWindow = arguments.rootWindow;
    std::string problem;
    int endStatus = 0;
    if (!platform::entry::makeChosenHost(options, problem, endStatus)) {
        platform::desktop::say("%s", problem.c_str());
        return endStatus;
    }
    return platform::callWinMain(arguments.rest);
}
