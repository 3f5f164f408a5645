#include "tests/support/window_managers.h"

#include <fstream>

const std::vector<WindowManager>& windowManagers() {
    static const std::vector<WindowManager> all = {
        {"openbox", {"/usr/bin/openbox", "--sm-disable"}, {}},
        {"metacity", {"/usr/bin/metacity"}, {}},
        {"fluxbox", {"/usr/bin/fluxbox"}, {}},
        {"icewm", {"/usr/bin/icewm"}, {}},
        {"i3", {"/usr/bin/i3", "-c", "@i3.config"}, {}},
        {"xfwm4", {"/usr/bin/xfwm4", "--compositor=off"}, {}},
        {"picom", {"/usr/bin/openbox", "--sm-disable"}, {"/usr/bin/picom", "--backend", "xrender"}},
        {"xcompmgr", {"/usr/bin/openbox", "--sm-disable"}, {"/usr/bin/xcompmgr"}},
    };
    return all;
}

std::vector<std::string> managerCommand(std::vector<std::string> command,
                                        const std::string& folder) {
    for (std::string& argument : command) {
        if (argument != "@i3.config") continue;
        argument = folder + "/i3.config";
        std::ofstream(argument) << "# i3 config file (v4)\nfont pango:monospace 8\n";
    }
    return command;
}
