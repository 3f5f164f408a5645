// What tests look at: the call log, message boxes, displays, windows and
// the objects still alive.
#include "platform/host/layer_control.h"
#include "platform/sim/sim_state.h"

#include <algorithm>

namespace sim {

using detail::state;

// Gives tests their view of a run. The log, message boxes and displays come from the shared
// state(), while windows, cursor and live objects are asked of the layer at the moment of the
// call. Functions returning references show the live state, which later calls change; those
// returning vectors give copies. Only clearCalls alters anything.
const std::vector<Call>& calls() { return state().log; }

// A negative device takes the calls of all devices. The copies outlast clearCalls.
std::vector<Call> callsNamed(const std::string& name, int device) {
    std::vector<Call> result;
    for (const Call& call : state().log)
        if (call.name == name && (device < 0 || call.device == device)) result.push_back(call);
    return result;
}

int countCalls(const std::string& name, int device) {
    return static_cast<int>(callsNamed(name, device).size());
}

std::vector<Call> problems() {
    std::vector<Call> result;
    for (const Call& call : state().log)
        if (!call.problem.empty()) result.push_back(call);
    return result;
}

std::string formatCalls() {
    std::string text;
    for (const Call& call : state().log) text += formatCall(call) + "\n";
    return text;
}

void clearCalls() {
    detail::State& s = state();
    // Must read the size before the log is emptied. With 12 entries the base rises by 12, so
    // callEnds still finds the right place for later calls and ignores those begun earlier.
    s.logBase += s.log.size();
    s.log.clear();
}

const std::vector<MessageBoxShown>& messageBoxes() { return state().boxes; }

const DisplayView& display(int index) { return state().views.at(index); }
int displayCount() { return static_cast<int>(state().views.size()); }

RECT writtenBounds(int index) {
    const DisplayView& view = display(index);
    const LONG width = 640;
    // Starts inside out, so the first written pixel sets all four sides.
    RECT bounds{width, 480, 0, 0};
    bool any = false;
    for (std::size_t at = 0; at < view.written.size(); ++at) {
        if (!view.written[at]) continue;
        any = true;
        // The width must equal the row length present() writes with. Index 1290 is x 10, y 2;
        // alone it gives {10, 2, 11, 3}, right and bottom being exclusive.
        const LONG x = static_cast<LONG>(at % width);
        const LONG y = static_cast<LONG>(at / width);
        bounds.left = std::min(bounds.left, x);
        bounds.top = std::min(bounds.top, y);
        bounds.right = std::max(bounds.right, x + 1);
        bounds.bottom = std::max(bounds.bottom, y + 1);
    }
    // With nothing written the bounds are still inside out, hence the explicit empty rectangle.
    return any ? bounds : RECT{0, 0, 0, 0};
}

// Counts flags, so a pixel written many times counts once.
int writtenPixelCount(int index) {
    const DisplayView& view = display(index);
    return static_cast<int>(std::count(view.written.begin(), view.written.end(), true));
}

int verticalBlankCount() { return state().verticalBlanks; }

std::vector<platform::WindowInfo> windows() { return platform::windowList(); }
HWND activeWindow() { return platform::activeWindow(); }
HCURSOR cursor() { return platform::currentCursor(); }

platform::LiveObjects liveObjects() { return platform::liveObjects(); }

// A window left open does not make this false.
bool nothingLeaked() {
    const platform::LiveObjects live = liveObjects();
    return live.directDraws == 0 && live.surfaces == 0 && live.palettes == 0;
}

}  // namespace sim
