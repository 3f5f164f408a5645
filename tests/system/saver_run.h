// Runs the saver on the simulated desktop as a fresh process would, and
// tells what its displays should show.
#pragma once

#include "effect/frame_types.h"
#include "platform/sim/sim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace saver_test {

// A fresh desktop with these displays, and the saver's globals as at
// process start. Runs stop loudly after frameLimit frames.
void freshDesktop(std::vector<sim::DisplaySize> displays, int frameLimit = 2000);
void freshDesktop(int displays = 1, int frameLimit = 2000);

// WinMain as the platform calls it, on a writable copy of commandLine.
int runWinMain(const std::string& commandLine = "/s", int showCommand = SW_SHOWDEFAULT);

using Frame = std::vector<std::uint8_t>;

// What the renderer makes of the embedded image for these clock readings
// (its own texture, so whatever the saver did to Texture does not matter).
Frame expectedFrame(DWORD lightClock, DWORD scrollClock);
inline Frame expectedFrame(DWORD clock) { return expectedFrame(clock, clock); }

// What a display shows right now: its indices and which of them were ever written.
struct Shown {
    std::vector<BYTE> indices;
    std::vector<bool> written;
};
Shown shownOn(int display);

// The display shows frame's pixels (2, 2)-(638, 478), and not one pixel
// outside that rectangle was ever written.
::testing::AssertionResult showsFrame(const Shown& shown, const Frame& frame);

// Log entries of these names, in order, optionally for one device.
std::vector<sim::Call> callsOf(std::initializer_list<const char*> names, int device = -1);

// The position in the log of the first call named so, for the device (-1:
// any), at or after position from; -1 when there is none.
int findCall(const std::string& name, int device = -1, int from = 0);
// The position of the last such call; -1 when there is none.
int findLastCall(const std::string& name, int device = -1);

}  // namespace saver_test
