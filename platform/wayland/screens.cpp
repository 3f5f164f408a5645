#include "platform/wayland/screens.h"

#include "platform/wayland/desktop_hold.h"
#include "platform/wayland/display_contents.h"
#include "platform/wayland/outputs.h"
#include "platform/wayland/screen_drawing.h"
#include "platform/wayland/screen_shell.h"

#include <algorithm>

namespace platform::wayland {

Screens::~Screens() {
    closeWhere([](const Screen&) { return true; }, [](const Screen&) {});
}

void Screens::open(int display, const std::string& title) {
    if (display < 0 || display >= outputs_.displayCount()) return;
    title_ = title;
    for (const auto& screen : screens_)
        if (screen->display == display) return;
    Output* output = outputs_.ofDisplay(display);
    if (!output) return;  // gone already
    screens_.push_back(makeScreen(links_, *output, display, title));
    // Outputs that came after the displays were fixed show display 0.
    if (display == 0)
        for (const auto& other : outputs_.all())
            if (!outputs_.isDisplay(*other))
                screens_.push_back(makeScreen(links_, *other, 0, title));
}

void Screens::openOnNewOutput(Output& output) {
    if (!screens_.empty()) screens_.push_back(makeScreen(links_, output, 0, title_));
}

void Screens::closeWhere(const std::function<bool(const Screen&)>& condition,
                         const std::function<void(const Screen&)>& gone) {
    for (auto it = screens_.begin(); it != screens_.end();) {
        if (condition(**it)) {
            gone(**it);
            destroyScreen(**it);
            it = screens_.erase(it);
        } else {
            ++it;
        }
    }
    if (screens_.empty()) links_.hold.release();
}

bool Screens::present(int display, const std::vector<pixels::Area>& bands) {
    DisplayContent& content = links_.contents.of(display);
    bool handed = false;
    for (auto& screen : screens_) {
        if (screen->display != display) continue;
        addDamage(*screen, content, bands);
        handed = handOver(*screen, content) || handed;
    }
    return handed;
}

bool Screens::readyForFrame(int display) const {
    const Screen* own = nullptr;
    for (const auto& screen : screens_)
        if (screen->display == display) {
            own = screen.get();
            break;
        }
    if (own && ready(*own)) return true;
    // The display's surface not shown (or its output gone) while others
    // are: their callbacks pace the frames instead.
    if (own && own->shell.configured && own->drawing.frameCallback && !stalled(*own)) return false;
    return std::any_of(screens_.begin(), screens_.end(),
                       [&](const auto& screen) { return screen.get() != own && ready(*screen); });
}

std::optional<Point> Screens::placeOf(wl_surface* surface, double x, double y) const {
    if (!surface) return std::nullopt;
    const Output* origin = outputs_.ofDisplay(0);
    for (const auto& screen : screens_) {
        int left = screen->output->x - (origin ? origin->x : 0);
        int top = screen->output->y - (origin ? origin->y : 0);
        if (surface == screen->compositor.frameSurface) {
            left += screen->drawing.target.x;
            top += screen->drawing.target.y;
        } else if (surface != screen->surface) {
            continue;
        }
        return Point{left + static_cast<int>(x), top + static_cast<int>(y)};
    }
    return std::nullopt;
}

}  // namespace platform::wayland
