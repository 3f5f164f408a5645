#include "shell/main_loop.h"

#include "display/device_set.h"
#include "display/frame_upload.h"
#include "display/presentation.h"
#include "display/refresh_pacing.h"

std::int32_t isActive = 0;

void resetMainLoop() { isActive = 0; }

void runFrameCycle() {
    // Only where the vertical-blank wait returns at once (and so cannot pace
    // the loop) does this sleep; elsewhere it makes no call.
    sleepUntilRefreshDue();
    uploadFrame();
    waitForVerticalBlank();
    presentFrame();
}

int runMainLoop() {
    MSG msg;
    for (;;) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            const BOOL retrieved = GetMessageA(&msg, nullptr, 0, 0);
            if (retrieved == 0) return static_cast<int>(msg.wParam);
            // An error would come back on every retry and keep the loop
            // spinning; end as a normal end does instead.
            if (retrieved == -1) return 0;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // With no display at all nothing can pace or show a frame: wait for
        // input as when inactive, so that a key still ends the saver.
        if (isActive != 0 && deviceCount() != 0) {
            runFrameCycle();
        } else {
            WaitMessage();
        }
    }
}
