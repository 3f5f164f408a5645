// Turning marevo-idle on for good, as the desktop's user: a link to the
// package's systemd user unit from graphical-session.target (with the
// timeout in a drop-in), and a copy of the package's XDG autostart entry for
// sessions that start no systemd user units. Both in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config).
#pragma once

#include <string>

namespace idle {

int enable(int minutes);
int disable();
int status();

// The folder the package installed marevo-idle in ("/usr" for
// /usr/bin/marevo-idle), from the running program's own path.
std::string installPrefix();
std::string ownPath();

// The lock that one watcher of a session holds ($XDG_RUNTIME_DIR, else a
// folder of the user's own in $TMPDIR or /tmp; empty where that folder is
// someone else's), and the pid of the one that holds it (0 when none).
std::string lockPath();
int runningWatcher();

}  // namespace idle
