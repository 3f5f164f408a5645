#include "platform/hosted/daemon_window_host.h"

#include "platform/desktop/desktop_end.h"
#include "platform/desktop/first_frame_stamp.h"
#include "platform/desktop/monotonic_clock.h"
#include "platform/desktop/refresh_clock.h"
#include "platform/desktop/say.h"
#include "platform/host/input.h"
#include "platform/host/layer_control.h"
#include "platform/hosted/daemon_window.h"
#include "platform/hosted/end_signals.h"
#include "platform/x11/presented_window.h"
#include "platform/x11/visual_layout.h"
#include "platform/x11/x_authority.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace platform::hosted {
namespace {

class DaemonWindowHost final : public Host {
public:
    DaemonWindowHost(std::unique_ptr<DaemonWindow> window, x11::Scaling scaling)
        : window_(std::move(window)),
          scaling_(scaling),
          mode_{static_cast<DWORD>(window_->width()), static_cast<DWORD>(window_->height()), 32,
                60} {}

    int displayCount() override { return 1; }
    DisplayMode desktopMode(int) override { return mode_; }
    // The daemon's window keeps its size; the frame is fitted into it.
    bool setDisplayMode(int, const DisplayMode&) override { return true; }

    // The display's frame scaled to fit the window (black bars where the
    // aspects differ), drawn by the X server through a presented window as
    // our own windows are.
    void openDeviceWindow(int display) override {
        if (display != 0 || presented_) return;
        presented_.emplace(
            x11::FramePresenter::attach(window_->display(), window_->window(), scaling_));
        window_->drawnBy(presented_->presenter());
        // A window gone already ends the saver quietly, as it does later.
        if (presented_->presenter() || window_->gone()) return;
        // A black window that keeps drawing would hide the failure: end as
        // the saver ends on a desktop that cannot show it.
        std::string why;
        if (x11::layoutOfWindow(window_->display(), window_->window(), why))
            why = "the X server lacks shared images, or Render to scale them";
        desktop::endForLostDesktop("cannot show frames in window " + hex(window_->window()) + ": " +
                                   why);
    }
    void closeDeviceWindow(int display) override {
        if (display != 0 || !presented_) return;
        // What the presenter frees may already be gone with the window.
        window_->drawnBy(nullptr, true);
        presented_.reset();
        window_->drawnBy(nullptr);
    }

    void present(int display, const DisplayFrame& frame) override {
        if (display != 0 || !presented_) return;
        if (window_->gone()) presented_->stopDrawing();
        if (presented_->present(frame).shown()) desktop::noteFrameShown();
        if (presented_->refused() && !window_->gone()) {
            // The window is there but takes no frames: say so and end,
            // rather than leave it blank and draw on for nothing.
            desktop::endForLostDesktop("cannot show frames in window " + hex(window_->window()) +
                                       ": the X server cannot attach this process's shared "
                                       "memory (another machine, or another IPC namespace)");
        }
    }

    // The presented window keeps the frame, shown or not, until the device
    // window closes.
    bool keepsFrames(int display) override { return display == 0 && presented_; }
    void readFrame(int display, const RECT& area, BYTE* pixels, LONG pitch) override {
        if (display == 0 && presented_) presented_->read(area, pixels, pitch);
    }

    void waitForVerticalBlank(int) override {
        clock_.waitForTick();
        // Frames nobody can see cost a core's share for nothing (a preview
        // pane on another tab, a lock window over ours): sleep until the
        // window can be seen again, is gone, or an end signal arrives.
        while (window_->hidden() && !endRequested() && !window_->gone()) {
            window_->waitForEvent(endSignalDescriptor());
            if (window_->takeEvents() && presented_) presented_->redrawNext();
        }
    }

    void pollInput() override { takeEvents(); }

    void waitForInput() override {
        // Once the close is asked for, the end signal has done its work.
        const std::uint64_t taken = input::eventsTaken();
        takeEvents();
        while (input::eventsTaken() == taken) {
            window_->waitForEvent(closeAsked_ ? -1 : endSignalDescriptor());
            takeEvents();
        }
    }

    DWORD milliseconds() override { return desktop::milliseconds(); }

    void sleep(DWORD milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    // No window of ours over the daemon's: the text goes to stderr only.
    int messageBox(HWND, const char* text, const char* caption, UINT) override {
        desktop::say("%s: %s", caption ? caption : "", text ? text : "");
        return IDOK;
    }

    // The pointer over the daemon's window is the daemon's business.
    void setCursorVisible(bool) override {}
    bool showActivates() override { return true; }
    bool modeChangeReportsPointer() override { return false; }

private:
    // Handles the X server's events and the end signals, which ask the
    // program to close. An end that comes before the program shows its
    // window waits for the window.
    void takeEvents() {
        if (window_->takeEvents() && presented_) presented_->redrawNext();
        if (closeAsked_ || !(endRequested() || window_->gone()) || !programWindowShown()) return;
        closeAsked_ = true;
        input::closeRequest();
    }

    static bool programWindowShown() {
        for (const WindowInfo& window : windowList())
            if (window.visible && !window.destroyed) return true;
        return false;
    }

    std::unique_ptr<DaemonWindow> window_;
    x11::Scaling scaling_;
    DisplayMode mode_;
    std::optional<x11::PresentedWindow> presented_;  // while the device window is open
    desktop::RefreshClock clock_{60};
    bool closeAsked_ = false;
};

}  // namespace

MadeHost makeDaemonWindowHost(const desktop::DesktopOptions& options) {
    const std::string authority =
        options.xDisplay.empty() ? std::string() : x11::unreadableAuthority(options.xAuthority);
    if (!authority.empty())
        return {"cannot reach the X display \"" + options.xDisplay + "\": " + authority,
                desktop::desktopLostStatus};
    // The daemon may end the saver at any moment, start-up included.
    catchEndSignals();
    std::string problem;
    auto window = options.window ? DaemonWindow::open(*options.window, options.xDisplay, problem)
                                 : DaemonWindow::openRoot(options.xDisplay, problem);
    if (!window) return {problem, desktop::desktopLostStatus};
    std::atexit(desktop::reportFramesShown);  // where measuring
    return {std::make_unique<DaemonWindowHost>(std::move(window), options.scaling)};
}

}  // namespace platform::hosted
