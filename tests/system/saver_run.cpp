/*
 * Runs the saver in-process on the simulated desktop and judges its displays against frames
 * rendered separately. A test calls freshDesktop, then runWinMain, and afterwards reads the
 * outcome through shownOn or the call-log searches. The log, the displays and the saver's state
 * outlive a run, so a second run without freshDesktop would start from what the first one left.
 */
#include "tests/system/saver_run.h"

#include "display/device_set.h"
#include "display/failure_report.h"
#include "display/refresh_pacing.h"
#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "resources/embedded_image.h"
#include "shell/main_loop.h"
#include "shell/saver_window.h"

#include <algorithm>
#include <cstring>

namespace saver_test {

namespace {

// Every global the saver starts from, back to its value at process start.
void forgetPreviousRun() {
    resetMainLoop();
    resetSaverWindow();
    resetDeviceSet();
    resetFailureReport();
    resetRefreshPacing();
}

// Both upper bounds are exclusive: x runs from 2 to 637 and y from 2 to 477, which leaves a border
// two pixels wide on each side.
bool insidePresentedArea(int x, int y) { return x >= 2 && x < 638 && y >= 2 && y < 478; }

}  // namespace

void freshDesktop(std::vector<sim::DisplaySize> displays, int frameLimit) {
    sim::reset(std::move(displays));
    sim::setFrameLimit(frameLimit);
    forgetPreviousRun();
}

void freshDesktop(int displays, int frameLimit) {
    freshDesktop(std::vector<sim::DisplaySize>(static_cast<std::size_t>(displays)), frameLimit);
}

int runWinMain(const std::string& commandLine, int showCommand) {
    // WinMain takes a mutable char*, so the const string cannot be handed over. The added
    // terminator also gives an empty command line a valid pointer.
    std::vector<char> text(commandLine.begin(), commandLine.end());
    text.push_back('\0');
    return WinMain(GetModuleHandleA(nullptr), nullptr, text.data(), showCommand);
}

Frame expectedFrame(DWORD lightClock, DWORD scrollClock) {
    static std::uint8_t texture[textureSize];
    static bool tablesBuilt = false;
    if (!tablesBuilt) {
        buildLightMap();
        buildWarpPlanes();
        fillTexture(embeddedImage, texture);
        tablesBuilt = true;
    }
    Frame frame(frameSize);
    // renderFrameAt takes no texture argument and draws from the bound one. Texture must be bound
    // again afterwards, or later rendering would go on reading this private copy.
    bindTexture(texture);
    renderFrameAt(frame.data(), lightClock, scrollClock);
    bindTexture(Texture);
    return frame;
}

Shown shownOn(int display) {
    const sim::DisplayView& view = sim::display(display);
    return Shown{view.indices, view.written};
}

::testing::AssertionResult showsFrame(const Shown& shown, const Frame& frame) {
    // The loop below indexes both vectors without bounds checks, so their sizes are settled here.
    // The expected frame is not checked and must hold frameSize bytes.
    if (shown.indices.size() != static_cast<std::size_t>(frameSize) ||
        shown.written.size() != static_cast<std::size_t>(frameSize)) {
        return ::testing::AssertionFailure() << "the display holds no 640 x 480 image";
    }
    int wrong = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            const int p = y * frameWidth + x;
            // Inside the rectangle a pixel must be written and equal; outside it any write counts
            // as wrong, whatever its value.
            const bool good = insidePresentedArea(x, y)
                                  ? shown.written[p] && shown.indices[p] == frame[p]
                                  : !shown.written[p];
            if (good) continue;
            if (wrong++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    const int p = firstY * frameWidth + firstX;
    return ::testing::AssertionFailure()
           << wrong << " pixels differ; the first at (" << firstX << ", " << firstY << "): shows "
           << int(shown.indices[p]) << (shown.written[p] ? "" : " (never written)") << ", expected "
           << (insidePresentedArea(firstX, firstY) ? std::to_string(frame[p]) : "nothing");
}

std::vector<sim::Call> callsOf(std::initializer_list<const char*> names, int device) {
    std::vector<sim::Call> found;
    for (const sim::Call& call : sim::calls()) {
        if (device != -1 && call.device != device) continue;
        if (std::any_of(names.begin(), names.end(),
                        [&](const char* name) { return call.name == name; })) {
            found.push_back(call);
        }
    }
    return found;
}

int findCall(const std::string& name, int device, int from) {
    const std::vector<sim::Call>& log = sim::calls();
    // A negative start is raised to 0, and one past the end gives -1. Passing the last result plus
    // 1 finds the next match.
    for (int i = std::max(from, 0); i < static_cast<int>(log.size()); ++i) {
        if (log[i].name == name && (device == -1 || log[i].device == device)) return i;
    }
    return -1;
}

int findLastCall(const std::string& name, int device) {
    const std::vector<sim::Call>& log = sim::calls();
    for (int i = static_cast<int>(log.size()) - 1; i >= 0; --i) {
        if (log[i].name == name && (device == -1 || log[i].device == device)) return i;
    }
    return -1;
}

}  // namespace saver_test
