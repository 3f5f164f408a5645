// The watcher: marevo-idle in the foreground. It takes the session's idle
// from the desktop (idle_source.h), serves or asks for the inhibitions,
// starts the saver when the session has been idle for the timeout, waits
// for it to end, and goes on watching until SIGTERM, SIGINT or SIGHUP (or
// the desktop going away: exit 2).
#pragma once

#include "idle/options.h"

#include <string>
#include <vector>

namespace idle {

int watch(const Options& options);

// What status says about this session: the idle source and the
// inhibitions, each a line.
std::vector<std::string> describeSession();

// The saver marevo-idle starts by default: marevo beside marevo-idle, else
// the first on PATH.
std::string defaultSaver();

// The timeout where none is given: on GNOME its idle delay less a tenth
// (at least 5 s), so that Marevo comes before GNOME blanks, else 300 s.
class SessionBus;
int desktopTimeout(SessionBus* bus);

}  // namespace idle
