// Everything the simulated desktop keeps between a reset and the next.
#pragma once

#include "platform/pixels/kept_frame.h"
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

struct State {
    std::vector<DisplayMode> desktopModes;
    std::vector<DisplayView> views;
    bool keepsFrames = true;
    // Per display, where the host keeps frames: the frame as presented since
    // the last close or mode change (none before its first present).
    std::vector<std::optional<platform::pixels::KeptFrame>> keptFrames;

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
