#include "platform/host/layer_control.h"
#include "platform/layer/common/tracing.h"
#include "platform/layer/ddraw/displays.h"
#include "platform/layer/ddraw/objects.h"
#include "platform/layer/kernel32/module.h"
#include "platform/layer/user32/activation.h"
#include "platform/layer/user32/cursor.h"
#include "platform/layer/user32/message_queue.h"
#include "platform/layer/user32/pointer.h"
#include "platform/layer/user32/windows.h"

namespace platform {

void resetLayer() {
    ddraw::resetObjects();
    ddraw::resetDisplays();
    ddraw::resetEnumeration();
    user32::resetWindows();
    user32::resetQueue();
    user32::resetActivation();
    user32::resetCursor();
    // Runs after resetDisplays because the pointer's bounds come from display 0 as it is then.
    // Without a display there is no mode to ask for, and the bounds are 0 by 0.
    if (ddraw::displayCount() > 0) {
        const DisplayMode primary = ddraw::desktopMode(0);
        user32::resetPointer(primary.width, primary.height);
    } else {
        user32::resetPointer(0, 0);
    }
    kernel32::resetStartupInfo();
    trace::resetSequence();
}

LiveObjects liveObjects() {
    LiveObjects live = ddraw::countLiveObjects();
    live.windows = user32::liveWindowCount();
    return live;
}

std::vector<WindowInfo> windowList() { return user32::describeWindows(); }

std::string programTitle() {
    for (const WindowInfo& window : windowList())
        if (!window.deviceWindow && !window.destroyed && window.visible) return window.title;
    return "Marevo";
}

void loseSurfaces(int display) {
    // Held frames are taken back before the surfaces are marked lost.
    ddraw::takeBackHeldFrames(display);
    for (ddraw::SurfaceObject* surface : ddraw::liveSurfaces(display)) surface->lost = true;
}

}  // namespace platform
