#include "display/frame_upload.h"

#include "display/device_set.h"
#include "effect/frame_renderer.h"

#include <cstring>

FrameBuffer SharedFrame;

namespace {

// The frame for now, reading the clock twice: first for the light, then for
// the scroll.
void renderFrame(std::uint8_t* destination) {
    const DWORD lightClock = timeGetTime();
    const DWORD scrollClock = timeGetTime();
    renderFrameAt(destination, lightClock, scrollClock);
}

bool lockWorkSurface(std::size_t device, DDSURFACEDESC2& lock) {
    std::memset(&lock, 0, sizeof lock);
    lock.dwSize = sizeof lock;
    return workSurfaces[device]->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr) == DD_OK;
}

// A surface may pad its rows; lPitch tells where each one starts. A pitch
// shorter than a frame row cannot hold the frame, so nothing is written.
void copyFrame(const std::uint8_t* frame, const DDSURFACEDESC2& lock) {
    auto* rows = static_cast<std::uint8_t*>(lock.lpSurface);
    if (lock.lPitch == frameWidth) {
        std::memcpy(rows, frame, frameSize);
        return;
    }
    if (lock.lPitch < frameWidth) return;
    for (int y = 0; y < frameHeight; ++y) {
        std::memcpy(rows + static_cast<std::ptrdiff_t>(y) * lock.lPitch, frame + y * frameWidth,
                    frameWidth);
    }
}

}  // namespace

void uploadFrame() {
    const std::size_t count = deviceCount();
    if (count == 1) {
        DDSURFACEDESC2 lock;
        if (!lockWorkSurface(0, lock)) return;
        if (lock.lPitch == frameWidth) {
            renderFrame(static_cast<std::uint8_t*>(lock.lpSurface));
        } else {
            renderFrame(SharedFrame);
            copyFrame(SharedFrame, lock);
        }
        workSurfaces[0]->Unlock(nullptr);
        return;
    }

    renderFrame(SharedFrame);
    for (std::size_t i = 0; i < count; ++i) {
        DDSURFACEDESC2 lock;
        if (!lockWorkSurface(i, lock)) continue;
        copyFrame(SharedFrame, lock);
        workSurfaces[i]->Unlock(nullptr);
    }
}
