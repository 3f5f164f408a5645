#include "platform/web/web_host.h"

#include "platform/host/input.h"
#include "platform/web/page_calls.h"
#include "platform/web/rgba_frame.h"

#include <cstdint>

namespace platform::web {
namespace {

// The canvas is the screen: as large as the saver's mode, which the page
// scales to fit its window, so every mode change the saver asks for is
// already there.
constexpr DWORD screenWidth = 640;
constexpr DWORD screenHeight = 480;

class WebHost final : public Host {
public:
    int displayCount() override { return 1; }
    DisplayMode desktopMode(int) override { return {screenWidth, screenHeight, 32, 60}; }
    bool setDisplayMode(int, const DisplayMode& mode) override {
        return mode.width == screenWidth && mode.height == screenHeight;
    }

    void openDeviceWindow(int) override {}
    void closeDeviceWindow(int) override {}

    void present(int display, const DisplayFrame& frame) override {
        // Only 8-bit frames with their palette have colours to show.
        if (display != 0 || frame.bitsPerPixel != 8 || frame.palette == nullptr ||
            frame.width != screenWidth || frame.height != screenHeight)
            return;
        packPalette(frame.palette, packed_);
        convertToRgba(frame.pixels, frame.pitch, screenWidth, screenHeight, packed_, rgba_);
        showPixels(reinterpret_cast<const std::uint8_t*>(rgba_), screenWidth, screenHeight);
    }

    // Each present converts the whole frame: it must stay in the primary.
    bool keepsFrames(int) override { return false; }
    void readFrame(int, const RECT&, BYTE*, LONG) override {}

    // The browser runs one animation frame per refresh, and none while the
    // page is hidden: the saver draws nothing then.
    void waitForVerticalBlank(int) override { waitForAnimationFrame(); }

    void pollInput() override { deliverEvents(); }

    void waitForInput() override {
        const std::uint64_t taken = input::eventsTaken();
        deliverEvents();
        while (input::eventsTaken() == taken) {
            waitForPageEvent();
            deliverEvents();
        }
    }

    // The page's monotonic clock, wrapped to 32 bits as the platform's is.
    DWORD milliseconds() override {
        return static_cast<DWORD>(static_cast<std::uint64_t>(pageMilliseconds()));
    }

    void sleep(DWORD milliseconds) override { waitMilliseconds(milliseconds); }

    int messageBox(HWND, const char* text, const char* caption, UINT) override {
        showMessage(caption, text);
        return IDOK;
    }

    void setCursorVisible(bool visible) override { showPointer(visible); }
    bool showActivates() override { return true; }
    // The page goes full screen as the saver takes the display, which moves
    // the pointer over the frame as a mode change does; reporting it is
    // also what lets the saver hide the pointer before it first moves.
    bool modeChangeReportsPointer() override { return true; }

private:
    // Hands every queued page event to the layer.
    static void deliverEvents() {
        for (PageEvent event = takePageEvent(); event.kind != PageEventKind::none;
             event = takePageEvent())
            deliver(event);
    }

    static void deliver(const PageEvent& event) {
        switch (event.kind) {
            case PageEventKind::key:
                input::keyDown(static_cast<WPARAM>(event.first));
                break;
            case PageEventKind::move:
                input::mouseMove(event.first, event.second);
                break;
            case PageEventKind::button:
                if (event.first >= 0 && event.first <= 2)
                    input::mouseButton(static_cast<input::MouseButton>(event.first),
                                       event.second != 0);
                break;
            case PageEventKind::shown:
                input::activate();
                break;
            case PageEventKind::hidden:
                input::deactivate();
                break;
            case PageEventKind::closeAsked:
                input::closeRequest();
                break;
            case PageEventKind::none:
                break;
        }
    }

    std::uint32_t packed_[256] = {};
    std::uint32_t rgba_[screenWidth * screenHeight] = {};
};

}  // namespace

Host& webHost() {
    // Lives until the program ends: the layer may call its host until then.
    static WebHost* instance = new WebHost;
    return *instance;
}

}  // namespace platform::web
