/*
 * Keeps the simulated desktop's one State, starts it afresh and changes single settings. reset()
 * builds a mode, a view and an empty kept-frame place per display, then connects the host and
 * resets the layer. The setters write into that State or pass their value to the layer. A reset
 * returns State's own settings to their defaults, so they are set after it.
 */
#include "platform/sim/sim_state.h"

#include "platform/host/layer_control.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace sim {
namespace detail {

bool everReset = false;

State& state() {
    static State instance;
    return instance;
}

[[noreturn]] void fail(const std::string& why) {
    const std::vector<Call>& log = state().log;
    std::fprintf(stderr, "\nsim: %s\n", why.c_str());
    // With 100 calls logged, entries 70 to 99 are printed; with 5, all of them, so the start index
    // cannot fall below 0.
    const std::size_t shown = log.size() < 30 ? log.size() : 30;
    std::fprintf(stderr, "sim: the last %zu calls:\n", shown);
    for (std::size_t i = log.size() - shown; i < log.size(); ++i)
        std::fprintf(stderr, "  %s\n", formatCall(log[i]).c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace detail

using detail::state;

void reset(std::vector<DisplaySize> displays) {
    detail::everReset = true;
    detail::State& s = state();
    s = detail::State{};
    for (const DisplaySize& size : displays) {
        DisplayMode mode{size.width, size.height, 32, size.refreshRate};
        s.desktopModes.push_back(mode);
        DisplayView view;
        view.mode = mode;
        // The view has 640 * 480 indices whatever the display's mode, so a larger display does not
        // enlarge it.
        view.indices.assign(640 * 480, 0);
        view.written.assign(view.indices.size(), false);
        s.views.push_back(std::move(view));
    }
    s.keptFrames.assign(s.views.size(), std::nullopt);
    detail::connect();
    platform::resetLayer();
    // Emptied last, so that calls logged while connecting and resetting the layer do not count and
    // the next one is number 0.
    s.log.clear();
    s.logBase = 0;
}

void reset(int displayCount) { reset(std::vector<DisplaySize>(displayCount, DisplaySize{})); }

void setTime(DWORD milliseconds) { state().clock = milliseconds; }
void advanceTime(DWORD milliseconds) { state().clock += milliseconds; }
DWORD now() { return state().clock; }
void setAutoAdvance(DWORD millisecondsPerVerticalBlank) {
    state().autoAdvance = millisecondsPerVerticalBlank;
}

void setShowWindowActivates(bool activates) { state().showActivates = activates; }
void setModeChangeLeavesMouseMove(bool leaves) { state().modeChangeLeavesMouseMove = leaves; }
void setWorkSurfacePitch(std::optional<LONG> pitch) { platform::setWorkSurfacePitch(pitch); }
void setHostKeepsFrames(bool keeps) { state().keepsFrames = keeps; }
void setStartupShowWindow(std::optional<WORD> showWindow) {
    platform::setStartupShowWindow(showWindow);
}
void setEnumerationReportsGuids(bool reports) { platform::setEnumerationReportsGuids(reports); }
void setEnumeratedGuids(std::vector<int> owners) {
    platform::setEnumeratedGuids(std::move(owners));
}
void setFrameLimit(int frames) { state().frameLimit = frames; }

}  // namespace sim
