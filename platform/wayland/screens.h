// The saver's surfaces, one per output while it shows: which display's
// frame each shows, which one paces a display's frames, and where a point
// on one lies in the saver window's coordinates.
#pragma once

#include "platform/wayland/screen.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::wayland {

class Outputs;

// A point in the saver window's coordinates (display 0's output at 0, 0).
struct Point {
    int x = 0;
    int y = 0;
};

class Screens {
public:
    Screens(ScreenLinks& links, const Outputs& outputs) : links_(links), outputs_(outputs) {}
    ~Screens();
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;

    bool empty() const { return screens_.empty(); }

    // A surface for the display on its output (none for an output gone, or
    // where it has one already); display 0's also brings surfaces on the
    // outputs that came later.
    void open(int display, const std::string& title);
    // A surface showing display 0 on an output plugged in while it shows.
    void openOnNewOutput(Output& output);

    // Closes the surfaces that match, each handed to `gone` first (its
    // surfaces are about to be destroyed).
    void closeWhere(const std::function<bool(const Screen&)>& condition,
                    const std::function<void(const Screen&)>& gone);

    // Hands the display's content to every surface that shows it and can
    // take it now, with the damage of this present; returns whether any
    // frame reached the compositor.
    bool present(int display, const std::vector<pixels::Area>& bands);

    // Whether the surface that paces the display (its own, else any other)
    // can take a frame now. Without any surface, never.
    bool readyForFrame(int display) const;

    // Where a point on one of the surfaces lies; none for a surface not ours.
    std::optional<Point> placeOf(wl_surface* surface, double x, double y) const;

private:
    ScreenLinks& links_;
    const Outputs& outputs_;
    std::vector<std::unique_ptr<Screen>> screens_;
    std::string title_ = "Marevo";  // of the last surfaces opened
};

}  // namespace platform::wayland
