// A keyboard and a pointer on a test's mutter, through the helper program
// marevo_mutter_input (mutter_input_main.cpp) run as the compositor's user
// on its session bus; both exist from the helper's start to its end.
#pragma once

#include "tests/support/line_child.h"
#include "tests/support/wayland/wayland_desktop.h"

#include <cstdint>
#include <optional>
#include <string>

class MutterInput {
public:
    // helper: the helper program's path; its messages go to errorFile.
    MutterInput(const WaylandDesktop& desktop, const std::string& helper,
                const std::string& errorFile);
    MutterInput(const MutterInput&) = delete;
    MutterInput& operator=(const MutterInput&) = delete;

    bool ready() const { return helper_ && helper_->ready(); }
    // Presses and releases the key (a Linux evdev key code).
    bool tap(std::uint32_t key);
    bool moveBy(int dx, int dy);

private:
    std::optional<LineChild> helper_;
};
