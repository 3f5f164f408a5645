// The compositor's outputs, as the registry offers them and as each says of
// itself. The layer's displays are the outputs there were when the saver
// connected, in the compositor's order; their count never changes. An
// output that appears later shows display 0's frame; one that goes takes
// its surface with it, and its display then shows nowhere.
#pragma once

#include "platform/host/host.h"

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::wayland {

struct Output {
    std::uint32_t global = 0;
    wl_output* output = nullptr;
    int x = 0;  // in the compositor's space
    int y = 0;
    int modeWidth = 0;  // its pixels
    int modeHeight = 0;
    int refreshMilliHertz = 0;
    int scale = 1;
    bool turned = false;  // by 90 or 270 degrees: the mode's width is its height
};

class Outputs {
public:
    Outputs() = default;
    ~Outputs();
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    // From the registry; remove lets the output go (its surfaces closed
    // first).
    Output& add(std::uint32_t global, wl_output* output);
    void remove(Output& output);
    Output* find(std::uint32_t global) const;
    const std::vector<std::unique_ptr<Output>>& all() const { return outputs_; }

    // Fixes the layer's displays: the outputs known now.
    void fixDisplays();
    int displayCount() const { return static_cast<int>(displayOutputs_.size()); }
    // The display's output; null once it has gone.
    Output* ofDisplay(int display) const;
    // Whether the output is one of the displays (else it came later).
    bool isDisplay(const Output& output) const;
    // In the compositor's units, 640 x 480 at 60 Hz where unknown.
    DisplayMode modeOfDisplay(int display) const;

private:
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::uint32_t> displayOutputs_;  // per display: its output's global
    bool displaysFixed_ = false;
};

}  // namespace platform::wayland
