// Everything the simulated desktop keeps between a reset and the next.
#pragma once

#include "platform/sim/sim.h"

#include <deque>
#include <map>

namespace sim::detail {

struct FaultRule {
    std::string name;
    int device = -1;
    std::deque<std::optional<HRESULT>> results;
};

struct CallHook {
    std::string name;
    int device = -1;
    int remaining = 1;
    std::function<void()> hook;
};

// A display's whole frame as presented, where the host keeps frames.
struct KeptFrame {
    bool valid = false;  // presented since the last close or mode change
    DWORD width = 0;
    DWORD height = 0;
    std::vector<BYTE> indices;  // rows `width` apart
};

struct State {
    std::vector<DisplayMode> desktopModes;
    std::vector<DisplayView> views;
    bool keepsFrames = true;
    std::vector<KeptFrame> keptFrames;  // per display

    DWORD clock = 0;
    DWORD autoAdvance = 0;
    bool showActivates = true;
    bool modeChangeLeavesMouseMove = true;
    int frameLimit = 100000;
    bool cursorVisible = true;

    std::vector<Input> startupInputs;
    bool started = false;  // the first window has been shown
    std::multimap<int, Input> frameInputs;
    std::deque<Input> idleInputs;
    std::vector<std::function<void(int)>> frameHooks;
    std::vector<CallHook> callHooks;
    std::vector<FaultRule> faults;

    std::vector<Call> log;
    std::uint64_t logBase = 0;  // sequence number of log[0]
    std::vector<MessageBoxShown> boxes;
    int verticalBlanks = 0;
};

State& state();

// Whether sim::reset() has run; the first use of the host runs it otherwise.
extern bool everReset;

// Makes sure the host is the one the layer calls and observes through.
void connect();

void deliverNow(const Input& input);

// Stops the test run loudly: prints why and the end of the call log.
[[noreturn]] void fail(const std::string& why);

}  // namespace sim::detail
