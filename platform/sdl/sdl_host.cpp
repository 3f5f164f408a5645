// The real desktop under the layer, through SDL2: displays, what they show,
// input, time and message boxes. The monitors keep their own modes; each
// display's 640 x 480 frame is scaled onto its full-screen window.
#include "platform/sdl/sdl_host.h"

#include "platform/desktop/first_frame_stamp.h"
#include "platform/desktop/monotonic_clock.h"
#include "platform/desktop/refresh_clock.h"
#include "platform/host/host.h"
#include "platform/host/layer_control.h"
#include "platform/sdl/event_pump.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/screens.h"
#include "platform/sdl/x_monitors.h"
#include "platform/sdl/video_start.h"
#include "platform/sdl/x_desktop_loss.h"
#include "platform/x11/x_authority.h"

#include <SDL.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace platform {
namespace {

// The host's state, all of it: the options it was made with, the windows,
// the monitor watch, the event pump and the displays' clocks.
class SdlHost final : public Host {
public:
    explicit SdlHost(const desktop::DesktopOptions& options)
        : options_(options), screens_(options.scaling), pump_(screens_, monitors_) {}

    // No display where no desktop can be reached: the layer then refuses
    // windows, and the program ends without showing anything.
    int displayCount() override {
        if (!videoReady()) return 0;
        const int count = SDL_GetNumVideoDisplays();
        return count > 0 ? count : 0;
    }

    DisplayMode desktopMode(int display) override {
        SDL_DisplayMode mode{};
        if (!videoReady() || SDL_GetDesktopDisplayMode(display, &mode) != 0)
            return {640, 480, 32, 60};
        const DWORD bytes = SDL_BYTESPERPIXEL(mode.format);
        return DisplayMode{static_cast<DWORD>(mode.w), static_cast<DWORD>(mode.h),
                           bytes == 4 ? 32 : SDL_BITSPERPIXEL(mode.format),
                           static_cast<DWORD>(mode.refresh_rate > 0 ? mode.refresh_rate : 60)};
    }

    // The monitor keeps its mode: whatever mode the program asks for, its
    // frame is scaled onto the display as it is.
    bool setDisplayMode(int, const DisplayMode&) override { return true; }

    // Display 0's window is the one whose monitors are watched.
    void openDeviceWindow(int display) override {
        SDL_Window* window = screens_.open(display, programTitle().c_str());
        if (window && display == 0) monitors_.watch(window);
    }
    void closeDeviceWindow(int display) override {
        if (display == 0) monitors_.stop();
        screens_.close(display);
    }

    void present(int display, const DisplayFrame& frame) override {
        if (screens_.present(display, frame)) desktop::noteFrameShown();
    }

    // Each display's window keeps its frame, drawn or not.
    bool keepsFrames(int display) override { return videoReady() && screens_.keepsFrame(display); }
    void readFrame(int display, const RECT& area, BYTE* pixels, LONG pitch) override {
        screens_.readFrame(display, area, pixels, pitch);
    }

    void waitForVerticalBlank(int display) override { clockOf(display).waitForTick(); }

    void pollInput() override {
        if (videoReady()) pump_.pump();
    }

    // Without a desktop nothing will ever arrive: the program is asked to
    // close instead of waiting for ever.
    void waitForInput() override {
        if (videoReady())
            pump_.wait();
        else
            pump_.desktopGone();
    }

    DWORD milliseconds() override { return desktop::milliseconds(); }

    void sleep(DWORD milliseconds) override { SDL_Delay(milliseconds); }

    int messageBox(HWND, const char* text, const char* caption, UINT type) override {
        return sdl::showMessageBox(text, caption, type);
    }

    void setCursorVisible(bool visible) override {
        if (videoReady()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    bool showActivates() override { return true; }

    // Modes never really change, so the pointer never moves because of one.
    bool modeChangeReportsPointer() override { return false; }

    // Whether there is a desktop to show windows on (SDL's video starts on
    // the first question).
    bool videoReady() {
        if (!triedVideo) {
            triedVideo = true;
            // The desktop's own blanking and power saving stay in charge.
            SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
            SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
            // Window pixels go straight to the display server's shared memory.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            haveVideo = sdl::startVideo(options_);
            if (haveVideo) {
                if (std::string(SDL_GetCurrentVideoDriver()) == "x11")
                    sdl::endWithTheXDesktop(
                        [this](unsigned long resource) { return screens_.owns(resource); });
                SDL_StopTextInput();
                running = this;
                std::atexit(shutDown);
            }
        }
        return haveVideo;
    }

private:
    // At the process's end (atexit, which passes nothing).
    static void shutDown() {
        desktop::reportFramesShown();
        if (running) {
            running->monitors_.stop();
            running->screens_.closeAll();
        }
        SDL_Quit();
    }

    // The display's refresh, kept per display; 60 Hz when it is unknown.
    desktop::RefreshClock& clockOf(int display) {
        auto found = clocks.find(display);
        if (found == clocks.end())
            found = clocks
                        .emplace(display, desktop::RefreshClock(
                                              static_cast<int>(desktopMode(display).refreshRate)))
                        .first;
        return found->second;
    }

    const desktop::DesktopOptions options_;
    sdl::Screens screens_;
    sdl::MonitorWatch monitors_;
    sdl::EventPump pump_;
    bool triedVideo = false;
    bool haveVideo = false;
    std::map<int, desktop::RefreshClock> clocks;

    // The host whose windows the process's end closes.
    static SdlHost* running;
};

SdlHost* SdlHost::running = nullptr;

}  // namespace

MadeHost sdl::makeSdlHost(const desktop::DesktopOptions& options) {
    if (!options.xDisplay.empty()) {
        const std::string authority = x11::unreadableAuthority(options.xAuthority);
        if (!authority.empty())
            return {"cannot open display " + options.xDisplay + ": " + authority, 0};
    }
    return {std::make_unique<SdlHost>(options)};
}

}  // namespace platform
