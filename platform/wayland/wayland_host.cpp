#include "platform/wayland/wayland_host.h"

#include "platform/desktop/first_frame_stamp.h"
#include "platform/desktop/monotonic_clock.h"
#include "platform/desktop/say.h"
#include "platform/host/input.h"
#include "platform/host/layer_control.h"
#include "platform/wayland/client.h"

#include <poll.h>

#include <cstdlib>
#include <memory>

namespace platform::wayland {
namespace {

// The longest wait for the compositor's frame callback: a surface it does
// not show gets none, and the saver then renders a frame this seldom
// (drawing none) rather than spin.
constexpr int longestFrameWaitMs = 1000;

class WaylandHost;

// The host whose surfaces close as the program exits: what the exit
// handler (a C callback) reaches. The host itself lives on until the end.
WaylandHost* exiting = nullptr;

// It owns the one Client, made on the first question.
class WaylandHost final : public Host {
public:
    explicit WaylandHost(Settings settings) : settings_(std::move(settings)) {}

    // No display where the compositor cannot be reached: the layer then
    // refuses windows, and the program ends without showing anything.
    int displayCount() override { return connected() ? client_->displayCount() : 0; }

    DisplayMode desktopMode(int display) override {
        return client_ ? client_->modeOfDisplay(display) : DisplayMode{640, 480, 32, 60};
    }

    // The output keeps its mode: the frame is scaled onto it.
    bool setDisplayMode(int, const DisplayMode&) override { return true; }

    void openDeviceWindow(int display) override {
        if (connected()) client_->openScreen(display, programTitle());
    }
    void closeDeviceWindow(int display) override {
        if (connected()) client_->closeScreen(display);
    }

    void present(int display, const DisplayFrame& frame) override {
        if (connected() && client_->present(display, frame)) desktop::noteFrameShown();
    }

    // Each display's frame is kept apart from the surfaces that show it.
    bool keepsFrames(int display) override {
        return connected() && display >= 0 && display < client_->displayCount();
    }
    void readFrame(int display, const RECT& area, BYTE* pixels, LONG pitch) override {
        if (client_) client_->readFrame(display, area, pixels, pitch);
    }

    // The compositor's frame callback is the vertical blank. Input read on
    // the way ends the wait, so that the saver sees it before the next frame.
    void waitForVerticalBlank(int display) override {
        if (!connected()) return;
        const std::int64_t deadline = desktop::monotonicMilliseconds() + longestFrameWaitMs;
        const std::uint64_t taken = input::eventsTaken();
        for (;;) {
            if (client_->readyForFrame(display) || input::eventsTaken() != taken) return;
            const std::int64_t left = deadline - desktop::monotonicMilliseconds();
            if (left <= 0) return;
            client_->dispatch(static_cast<int>(left));
        }
    }

    void pollInput() override {
        if (connected()) client_->dispatch(0);
    }

    // Without a compositor nothing will ever arrive: the program is asked
    // to close instead of waiting for ever.
    void waitForInput() override {
        if (!connected()) {
            input::closeRequest();
            return;
        }
        const std::uint64_t taken = input::eventsTaken();
        while (input::eventsTaken() == taken) client_->dispatch(-1);
    }

    DWORD milliseconds() override { return desktop::milliseconds(); }

    // Sleeping still reads the compositor's events, so that it never finds
    // the saver unresponsive.
    void sleep(DWORD milliseconds) override {
        const std::int64_t deadline = desktop::monotonicMilliseconds() + milliseconds;
        for (std::int64_t left = milliseconds; left > 0;
             left = deadline - desktop::monotonicMilliseconds()) {
            if (connected())
                client_->dispatch(static_cast<int>(left));
            else
                poll(nullptr, 0, static_cast<int>(left));
        }
    }

    // No dialogs of our own on Wayland: the one message the saver can show
    // (its displays could not be set up) goes to stderr.
    int messageBox(HWND, const char* text, const char* caption, UINT) override {
        desktop::say("%s: %s", caption ? caption : "", text ? text : "");
        return IDOK;
    }

    // The pointer is always hidden over the saver's surfaces.
    void setCursorVisible(bool) override {}

    // The saver draws whether or not a keyboard is focused on it (a desktop
    // without any keyboard has no focus to give); surfaces not shown get no
    // frame callbacks and so no frames.
    bool showActivates() override { return true; }

    bool modeChangeReportsPointer() override { return false; }

private:
    bool connected() {
        if (!tried_) {
            tried_ = true;
            client_ = Client::connect(settings_);
            if (client_) {
                exiting = this;
                std::atexit(shutDown);
            }
        }
        return client_ != nullptr;
    }

    static void shutDown() {
        desktop::reportFramesShown();
        if (exiting) exiting->client_->closeAllScreens();
    }

    Settings settings_;
    bool tried_ = false;
    std::unique_ptr<Client> client_;
};

}  // namespace

MadeHost makeWaylandHost(const desktop::DesktopOptions& options) {
    if (options.waylandDisplay.empty() && options.waylandSocket.empty())
        return {
            "no Wayland desktop to show on: neither WAYLAND_DISPLAY nor WAYLAND_SOCKET is set "
            "(MAREVO_DESKTOP=wayland)",
            0};
    return {std::make_unique<WaylandHost>(
        Settings{options.waylandDisplay, options.waylandSocket, options.scaling})};
}

}  // namespace platform::wayland
