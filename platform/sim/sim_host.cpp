// The simulated desktop as the layer sees it: the host and the call
// observer in one.
#include "platform/host/host.h"
#include "platform/sim/sim_state.h"

#include <algorithm>
#include <cstring>

namespace sim::detail {
namespace {

// Plays the machine beneath the layer: one object answers the layer's host requests out of the
// shared state() and observes its calls. callBegins logs a call and may force its result; callEnds
// completes the log entry, then releases startup input and hooks. waitForVerticalBlank drives a
// run by moving the clock, delivering the frame's input and running the frame hooks. present
// copies changed pixels into the view tests read and, if frames are kept, into the frame that
// readFrame serves. connect() registers the same object that platform::host() returns.
constexpr LONG viewWidth = 640;
constexpr LONG viewHeight = 480;

// A negative device in a rule or hook matches calls on every device.
bool matches(const std::string& name, int device, const Call& call) {
    return name == call.name && (device < 0 || device == call.device);
}

// The frame's changed rectangle, into the whole frame the host keeps.
void keep(std::optional<platform::pixels::KeptFrame>& kept, const platform::DisplayFrame& frame) {
    // The slot is empty before the first frame and again after a mode change or a closed device
    // window; the next frame then starts a new one.
    if (!kept) kept.emplace();
    const platform::pixels::Area changed = kept->take(
        static_cast<int>(frame.width), static_cast<int>(frame.height), nullptr, frame.changed.left,
        frame.changed.top, frame.changed.right, frame.changed.bottom);
    kept->copy(changed, frame.pixels, frame.pitch);
}

// Has no data members: everything lives in state(), so this one object can serve run after run.
class SimulatedDesktop final : public platform::Host, public platform::CallObserver {
public:
    int displayCount() override { return static_cast<int>(state().desktopModes.size()); }

    // A display number out of range throws from at(), here and in the other per-display methods
    // that use it.
    DisplayMode desktopMode(int display) override { return state().desktopModes.at(display); }

    // Accepts every mode. A test that wants a refusal injects it into the layer's call with
    // failCall.
    bool setDisplayMode(int display, const DisplayMode& mode) override {
        // The frame seen so far stays for the test to look at, whatever
        // mode comes.
        state().views.at(display).mode = mode;
        // Unlike the view's pixels, the kept frame goes, so readFrame fails until another frame
        // has been kept.
        state().keptFrames.at(display).reset();
        return true;
    }

    void openDeviceWindow(int display) override { state().views.at(display).exclusive = true; }
    void closeDeviceWindow(int display) override {
        state().views.at(display).exclusive = false;
        state().keptFrames.at(display).reset();
    }

    void present(int display, const platform::DisplayFrame& frame) override {
        State& s = state();
        DisplayView& view = s.views.at(display);
        // Counted before the depth check, so frames that are not 8-bit count as well, and their
        // palette is taken too.
        ++view.presents;
        // Without a palette the view keeps its earlier one. A palette that is given must have 256
        // entries.
        if (frame.palette) {
            std::copy(frame.palette, frame.palette + 256, view.palette.begin());
            view.hasPalette = true;
        }
        if (frame.bitsPerPixel != 8) return;  // only palettized frames are kept
        // Comes before the clipping below, because readFrame may ask for parts outside the 640 x
        // 480 view.
        if (s.keepsFrames) keep(s.keptFrames.at(display), frame);
        const LONG width = viewWidth;
        const LONG height = viewHeight;
        // Clipped to the change, the view and the frame: a change up to 1024 in a frame 1024 wide
        // stops at 640, in one 320 wide at 320.
        const LONG right = std::min<LONG>(frame.changed.right, std::min<LONG>(width, frame.width));
        const LONG bottom =
            std::min<LONG>(frame.changed.bottom, std::min<LONG>(height, frame.height));
        for (LONG y = std::max<LONG>(frame.changed.top, 0); y < bottom; ++y) {
            for (LONG x = std::max<LONG>(frame.changed.left, 0); x < right; ++x) {
                // The view's rows are always 640 apart while the source uses its own pitch: pixel
                // (10, 2) goes to 1290, and with a pitch of 1024 it is read from 2058.
                const std::size_t at = static_cast<std::size_t>(y) * width + x;
                view.indices[at] = frame.pixels[static_cast<std::size_t>(y) * frame.pitch + x];
                view.written[at] = true;
            }
        }
    }

    bool keepsFrames(int) override { return state().keepsFrames; }

    // An area reaching outside the kept frame is a failure, not clipped.
    void readFrame(int display, const RECT& area, BYTE* pixels, LONG pitch) override {
        const auto& kept = state().keptFrames.at(display);
        if (!state().keepsFrames || !kept || area.left < 0 || area.top < 0 ||
            area.right > kept->width() || area.bottom > kept->height())
            fail(
                "the layer read back a frame the host no longer keeps (device window closed, "
                "mode changed) or never presented");
        kept->read(area.left, area.top, area.right, area.bottom, pixels, pitch);
    }

    void waitForVerticalBlank(int) override {
        State& s = state();
        // The clock moves before input and hooks run, so they see this frame's time: advancing by
        // 16 from 0, the third blank is at 48.
        const int frame = ++s.verticalBlanks;
        // With a limit of 100, a hundred blanks pass and the next one fails.
        if (frame > s.frameLimit)
            fail("the run drew " + std::to_string(s.frameLimit) +
                 " frames without ending (frame limit; see sim::setFrameLimit)");
        s.clock += s.autoAdvance;
        auto [first, last] = s.frameInputs.equal_range(frame);
        // Copied out and erased before delivery, because a delivery may script more input while
        // this loop runs.
        std::vector<Input> due;
        for (auto it = first; it != last; ++it) due.push_back(it->second);
        s.frameInputs.erase(first, last);
        for (const Input& input : due) deliverNow(input);
        // Hooks may add hooks; run the ones there were when the frame began.
        const std::size_t count = s.frameHooks.size();
        for (std::size_t i = 0; i < count; ++i) {
            // A copy, since a hook that adds another may make the list move its elements while
            // this one is running.
            auto hook = s.frameHooks[i];
            hook(frame);
        }
    }

    void pollInput() override {}

    // Each wait uses up one input. It is removed before delivery, so a wait reached from within
    // the delivery takes the next one.
    void waitForInput() override {
        State& s = state();
        if (s.idleInputs.empty())
            fail(
                "the program waits for a message (WaitMessage or GetMessageA) and nothing "
                "more is scripted: it would block forever (see sim::whenIdle)");
        Input input = s.idleInputs.front();
        s.idleInputs.pop_front();
        deliverNow(input);
    }

    DWORD milliseconds() override { return state().clock; }

    // Returns at once; only the simulated clock moves.
    void sleep(DWORD milliseconds) override { state().clock += milliseconds; }

    int messageBox(HWND owner, const char* text, const char* caption, UINT type) override {
        state().boxes.push_back(MessageBoxShown{owner, text, caption, type});
        return IDOK;
    }

    void setCursorVisible(bool visible) override { state().cursorVisible = visible; }
    bool showActivates() override { return state().showActivates; }
    bool modeChangeReportsPointer() override { return state().modeChangeLeavesMouseMove; }

    // Logs the call before looking at the faults, so a call that is made to fail is in the log
    // too.
    std::optional<HRESULT> callBegins(const Call& call) override {
        State& s = state();
        s.log.push_back(call);
        std::optional<HRESULT> injected;
        for (FaultRule& rule : s.faults) {
            if (rule.results.empty() || !matches(rule.name, rule.device, call)) continue;
            std::optional<HRESULT> result = rule.results.front();
            rule.results.pop_front();
            // Every matching rule gives up one entry per call, even when an earlier rule has
            // already supplied the result; the earliest wins. An empty entry lets the call run but
            // still counts.
            if (result && !injected) injected = result;
        }
        return injected;
    }

    void callEnds(const Call& call) override {
        State& s = state();
        // The log index is the sequence number less the entries cleared: with a base of 10, call
        // 12 is at 2. A call begun before clearCalls has no entry left, and the first test keeps
        // the subtraction from wrapping.
        if (call.sequence >= s.logBase && call.sequence - s.logBase < s.log.size())
            s.log[call.sequence - s.logBase] = call;
        // Hiding a hidden window also returns FALSE, and an injected failure shows nothing, so
        // neither counts as the first show.
        if (call.name == "ShowWindow" && call.value == FALSE && call.flags != SW_HIDE &&
            !call.injected && !s.started) {
            // ShowWindow returns the earlier visibility: FALSE on a first show.
            s.started = true;
            std::vector<Input> inputs;
            // Taken out with started already set, so a ShowWindow reached from these deliveries
            // cannot deliver them again.
            inputs.swap(s.startupInputs);
            for (const Input& input : inputs) deliverNow(input);
        }
        // Collected first and run afterwards, because a hook may add hooks or make calls that come
        // back here. A count of 2 drops to 1, then 0, and the hook runs once.
        std::vector<std::function<void()>> due;
        for (CallHook& hook : s.callHooks) {
            if (hook.remaining > 0 && matches(hook.name, hook.device, call) &&
                --hook.remaining == 0)
                due.push_back(hook.hook);
        }
        for (auto& hook : due) hook();
    }
};

// Built on first use, and the same object for the observer and the host.
SimulatedDesktop& desktop() {
    static SimulatedDesktop instance;
    return instance;
}

}  // namespace

// Until this has run, calls are neither logged nor faulted by this object.
void connect() { platform::setCallObserver(&desktop()); }

}  // namespace sim::detail

// Resets first if no reset has happened yet, so code that skips sim::reset() gets the default
// desktop.
platform::Host& platform::host() {
    if (!sim::detail::everReset) sim::reset();
    return sim::detail::desktop();
}
