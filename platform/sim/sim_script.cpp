// Scripted input, hooks and faults.
#include "platform/host/input.h"
#include "platform/host/layer_control.h"
#include "platform/sim/sim_state.h"

namespace sim {

using detail::state;

// Builds the Input values tests script with, and files them, the hooks and the faults in the
// shared state(). The host takes them from there: frame input and hooks at vertical blanks, idle
// input when the program would block, faults and call hooks as calls begin and end. Whatever its
// route, input reaches the layer through deliverNow.
Input keyDown(WPARAM virtualKey) { return Input{.kind = Input::Kind::keyDown, .key = virtualKey}; }
Input systemKeyDown(WPARAM virtualKey) {
    return Input{.kind = Input::Kind::systemKeyDown, .key = virtualKey};
}
Input mouseMove(int x, int y) { return Input{.kind = Input::Kind::mouseMove, .x = x, .y = y}; }
Input buttonDown(int button) { return Input{.kind = Input::Kind::buttonDown, .button = button}; }
Input buttonUp(int button) { return Input{.kind = Input::Kind::buttonUp, .button = button}; }
Input wheel(int delta) { return Input{.kind = Input::Kind::wheel, .delta = delta}; }
Input activate(WORD activationState) {
    return Input{.kind = Input::Kind::activate, .state = activationState};
}
Input deactivate() { return Input{.kind = Input::Kind::deactivate}; }
Input closeRequest() { return Input{.kind = Input::Kind::close}; }

namespace detail {

void deliverNow(const Input& input) {
    namespace in = platform::input;
    switch (input.kind) {
        case Input::Kind::keyDown:
            in::keyDown(input.key);
            break;
        case Input::Kind::systemKeyDown:
            in::systemKeyDown(input.key);
            break;
        case Input::Kind::mouseMove:
            in::mouseMove(input.x, input.y);
            break;
        // One layer call serves both directions, told apart by the flag. The button number is cast
        // as it is, so the numbering in Input must agree with MouseButton's.
        case Input::Kind::buttonDown:
        case Input::Kind::buttonUp:
            in::mouseButton(static_cast<in::MouseButton>(input.button),
                            input.kind == Input::Kind::buttonDown);
            break;
        case Input::Kind::wheel:
            in::mouseWheel(input.delta);
            break;
        case Input::Kind::activate:
            in::activate(input.state);
            break;
        case Input::Kind::deactivate:
            in::deactivate();
            break;
        case Input::Kind::close:
            in::closeRequest();
            break;
    }
}

}  // namespace detail

void deliver(const Input& input) { detail::deliverNow(input); }

// Once the first window has been shown, nothing would empty the startup list again, so later input
// is delivered at once.
void atStartup(const Input& input) {
    if (state().started)
        detail::deliverNow(input);
    else
        state().startupInputs.push_back(input);
}

// Frames count from the reset, not from this call: after three blanks, input for frame 2 is not
// delivered.
void onFrame(int k, const Input& input) { state().frameInputs.emplace(k, input); }
void whenIdle(const Input& input) { state().idleInputs.push_back(input); }
// A hook stays for all later frames. One added by a running hook starts with the next frame.
void everyFrame(std::function<void(int frame)> hook) {
    state().frameHooks.push_back(std::move(hook));
}

// Counting starts now, and a call already under way counts when it ends. The hook runs once; with
// nth below 1 it does not run.
void afterCall(const std::string& name, int device, int nth, std::function<void()> hook) {
    state().callHooks.push_back(detail::CallHook{name, device, nth, std::move(hook)});
}

void loseSurfaces(int display) { platform::loseSurfaces(display); }

void failCall(const std::string& name, int device, HRESULT result, int nth) {
    // Empty entries let the calls before the nth run: for nth 3 the queue is two empty entries,
    // then the result. With nth 1 or less the next call fails.
    std::deque<std::optional<HRESULT>> results(nth > 1 ? nth - 1 : 0, std::nullopt);
    results.push_back(result);
    state().faults.push_back(detail::FaultRule{name, device, std::move(results)});
}

// Rules add up: one call uses an entry of each rule it matches, and the rule added first decides
// the result. A used-up rule has no further effect.
void scriptResults(const std::string& name, int device,
                   std::vector<std::optional<HRESULT>> results) {
    state().faults.push_back(detail::FaultRule{name, device, {results.begin(), results.end()}});
}

}  // namespace sim
