// The X window managers the end-to-end tests start (Debian's packages, in
// /usr/bin), some with a compositing manager beside them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct WindowManager {
    std::string name;
    std::vector<std::string> command;
    std::vector<std::string> compositor;  // started after the manager; empty: none
};

// Its name, in test names and failures.
inline std::ostream& operator<<(std::ostream& out, const WindowManager& manager) {
    return out << manager.name;
}

// openbox, metacity, fluxbox, icewm, i3, xfwm4, and openbox under picom and
// under xcompmgr.
const std::vector<WindowManager>& windowManagers();

// The manager's command for a run with the folder of its own: i3, which
// will not start without a configuration, gets one written there.
std::vector<std::string> managerCommand(std::vector<std::string> command,
                                        const std::string& folder);
