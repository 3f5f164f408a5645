// A keyboard and a pointer on a test's mutter, through the helper program
// marevo_mutter_input (mutter_input_main.cpp) run as the compositor's user
// on its session bus; both exist from the helper's start to its end.
#pragma once

#include "tests/support/wayland/wayland_desktop.h"

#include <cstdint>
#include <string>

class MutterInput {
public:
    // helper: the helper program's path; its messages go to errorFile.
    MutterInput(const WaylandDesktop& desktop, const std::string& helper,
                const std::string& errorFile);
    ~MutterInput();
    MutterInput(const MutterInput&) = delete;
    MutterInput& operator=(const MutterInput&) = delete;

    bool ready() const { return ready_; }
    // Presses and releases the key (a Linux evdev key code).
    bool tap(std::uint32_t key);
    bool moveBy(int dx, int dy);

private:
    // Sends one command line; true once the helper answers "ok".
    bool command(const std::string& line);
    // The helper's next line of answer, or empty after a few seconds.
    std::string answer();

    ChildProcess helper_;
    int toHelper_ = -1;
    int fromHelper_ = -1;
    bool ready_ = false;
};
