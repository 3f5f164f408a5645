#include "display/refresh_pacing.h"

#include <cstdint>

namespace {

constexpr DWORD unknownRefreshRate = 60;  // hertz, when the device cannot tell

// The wait is judged over a run of this many frames: a single short
// interval can come from a coarse clock.
constexpr DWORD measuredFrames = 8;

struct Pacing {
    bool byClock = false;   // the wait was seen to return at once
    DWORD refreshRate = 0;  // asked of the device once, when first needed
    // While the wait is trusted: frames since the start of the run and the
    // clock after the wait that began it.
    DWORD framesMeasured = 0;
    DWORD measureStart = 0;
    // While paced by the clock: frame k is due ceil(k * 1000 / rate) ms
    // after the anchor.
    DWORD anchor = 0;
    std::uint64_t framesSinceAnchor = 0;
    DWORD waitBegan = 0;
};

Pacing pacing;

DWORD refreshRateOf(LPDIRECTDRAW7 device) {
    if (pacing.refreshRate == 0) {
        DWORD frequency = 0;
        const bool known = device->GetMonitorFrequency(&frequency) == DD_OK && frequency != 0;
        pacing.refreshRate = known ? frequency : unknownRefreshRate;
    }
    return pacing.refreshRate;
}

void startClockPacing(DWORD now) {
    pacing.byClock = true;
    pacing.anchor = now;
    pacing.framesSinceAnchor = 0;
}

void startMeasuring(DWORD now) {
    pacing.byClock = false;
    pacing.framesMeasured = 1;
    pacing.measureStart = now;
}

}  // namespace

void sleepUntilRefreshDue() {
    if (!pacing.byClock) return;
    const DWORD rate = pacing.refreshRate;
    const std::uint64_t next = pacing.framesSinceAnchor + 1;
    const DWORD due = pacing.anchor + static_cast<DWORD>((next * 1000 + rate - 1) / rate);
    DWORD now = timeGetTime();
    const auto early = static_cast<std::int32_t>(due - now);
    if (early > 0) {
        Sleep(static_cast<DWORD>(early));
        now = due;
        pacing.framesSinceAnchor = next;
    } else if (static_cast<DWORD>(-early) * rate > 1000) {
        // More than a period late: count again from here rather than
        // hurrying to catch up.
        startClockPacing(now);
    } else {
        pacing.framesSinceAnchor = next;
    }
    pacing.waitBegan = now;
}

void waitForRefresh(LPDIRECTDRAW7 device) {
    device->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    const DWORD now = timeGetTime();

    if (pacing.byClock) {
        // The frame began at the end of the sleep. If rendering and this
        // wait took half a period or more, the wait may wait after all:
        // measure it again.
        if ((now - pacing.waitBegan) * 2 * pacing.refreshRate >= 1000) startMeasuring(now);
        return;
    }
    if (pacing.framesMeasured == 0) {
        startMeasuring(now);
        return;
    }
    if (pacing.framesMeasured++ < measuredFrames) return;
    // measuredFrames periods have passed if the wait waits; less than half
    // of that means it returns at once. The device is asked for its rate
    // only when the frames came faster than 125 a second.
    const DWORD elapsed = now - pacing.measureStart;
    if (elapsed < measuredFrames * 1000 / 125 &&
        elapsed * 2 * refreshRateOf(device) < measuredFrames * 1000) {
        startClockPacing(now);
    } else {
        startMeasuring(now);
    }
}

void resetRefreshPacing() { pacing = Pacing{}; }
