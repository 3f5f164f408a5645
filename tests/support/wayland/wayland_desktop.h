// A private Wayland desktop for one test: a headless compositor (sway,
// mutter or kwin) run as the unprivileged user nobody (sway refuses root)
// in a runtime folder of its own, so parallel tests never share a socket,
// stopped through its process group.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/virtual_screen.h"

#include <chrono>
#include <string>
#include <vector>

enum class Compositor { sway, mutter, kwin };

struct OutputArea {
    std::string name;  // "HEADLESS-1"...
    int x = 0, y = 0, width = 0, height = 0;
};

struct WaylandDesktop {
    Compositor kind = Compositor::sway;
    ChildProcess server;     // the compositor, or dbus-run-session around it
    std::string folder;      // ours: runtime/, home/, configuration, logs
    std::string runtimeDir;  // XDG_RUNTIME_DIR, 0700, owned by nobody
    std::string socket;      // the name in runtimeDir, for WAYLAND_DISPLAY
    std::string swaySocket;  // sway's IPC socket, for swaymsg (SWAYSOCK)
    std::vector<OutputArea> outputs;
    std::string xDisplay;  // sway with Xwayland: its display (":N"), open to root
    std::string log;       // what the compositor printed
};

// Why the compositor cannot be started here, or empty when it can.
std::string missingCompositor(Compositor kind);

// What a test's desktop has at its start.
struct DesktopShape {
    int width = 1280, height = 720;  // the first output
    // A second output right of it: 1024 x 768 (on kwin, whose virtual
    // outputs share one size, the first one's size).
    bool twoOutputs = false;
    // sway only: Xwayland runs from the start, on the lowest X display
    // free, and lets root's clients in.
    bool withXwayland = false;
};

// Starts the compositor; throws when it does not accept clients within a
// few seconds. logDir keeps its output.
void startWaylandDesktop(WaylandDesktop& desktop, Compositor kind, const DesktopShape& shape,
                         const std::string& logDir);
void stopWaylandDesktop(WaylandDesktop& desktop);

// sway only: one more output of that size, right of the others.
bool addOutput(WaylandDesktop& desktop, int width, int height);

// The compositor process itself (not dbus-run-session), for a test that
// kills it; -1 when it is not running.
int compositorPid(const WaylandDesktop& desktop);

// A descendant of pid whose command name is name, or -1.
int descendantNamed(int pid, const std::string& name);

// Whether a process that may not be our child has ended (gone, or a zombie).
bool processEnded(int pid);

// The absolute path of its socket (libwayland accepts one as the display name).
std::string socketPath(const WaylandDesktop& desktop);

// What a client of this desktop needs in its environment: WAYLAND_DISPLAY,
// XDG_RUNTIME_DIR, SWAYSOCK.
std::vector<std::string> clientEnvironment(const WaylandDesktop& desktop);

// Runs a tool (swaymsg, grim, ...) as a client of the desktop; true when it
// ends with 0 within the time.
bool runClientTool(const WaylandDesktop& desktop, const std::vector<std::string>& argv,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));

// sway only: one output's pixels, from grim; empty on failure. A scale
// other than 0 is grim's -s (the output's own pixels of a fractional scale:
// grim otherwise resamples to the integer scale the output reports).
RgbImage captureOutput(const WaylandDesktop& desktop, const std::string& output,
                       double scale = 0);

// The path of a program on PATH, or empty.
std::string programPath(const std::string& name);

// A copy of the program in the desktop's folder, which the compositor's user
// can enter (a build tree under a private folder, as /root is, it cannot);
// its path, or empty when it could not be made. A program copied before is
// not copied again.
std::string copyForCompositorUser(const WaylandDesktop& desktop, const std::string& program);
