#include "display/presentation.h"

#include "display/device_set.h"
#include "display/refresh_pacing.h"

void waitForVerticalBlank() {
    // Without a device nothing paces the frames; the main loop does not run
    // frames then, and this keeps device 0 untouched should it be called.
    if (deviceCount() == 0) return;
    waitForRefresh(directDraws[0]);
}

void presentFrame() {
    for (std::size_t i = 0; i < deviceCount(); ++i) {
        // The outer two-pixel band is never shown: the renderer's border
        // pixels there read outside the warped image.
        RECT area = {2, 2, 638, 478};
        for (;;) {
            const HRESULT result =
                primarySurfaces[i]->Blt(&area, workSurfaces[i], &area, 0, nullptr);
            if (result == DDERR_WASSTILLDRAWING) continue;
            if (result != DDERR_SURFACELOST) break;
            if (primarySurfaces[i]->Restore() != DD_OK) break;
            if (workSurfaces[i]->Restore() != DD_OK) break;
        }
    }
}
