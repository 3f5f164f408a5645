// The saver's entry point: run mode, then start-up in its fixed order, then the loop.
#include "display/device_set.h"
#include "display/failure_report.h"
#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "shell/load_image_resource.h"
#include "shell/main_loop.h"
#include "shell/run_mode.h"
#include "shell/saver_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    if (selectRunMode(commandLine) == endAtOnce) return 1;
    if (!createSaverWindow(instance, showCommand)) return 0;

    enumerateDevices();
    // What the device set takes from the window's side: the box caption and
    // the stray mouse move to drop once the modes have changed.
    failureCaption = saverTitle;
    afterDevicesBuilt = discardPendingMouseMove;
    if (LPCSTR failure = createDevices(saverWindow)) {
        releaseDevices();
        reportFailure(saverWindow, failure);
        return 0;
    }

    bindTexture(Texture);
    loadImageResource();
    buildLightMap();
    buildWarpPlanes();
    return runMainLoop();
}
