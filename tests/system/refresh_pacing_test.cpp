// A display whose vertical-blank wait returns at once (as Wine's does) gets
// no more than one frame per refresh period, paced by the platform's sleep
// and clock; a display whose wait blocks keeps the frame cycle as it was.
#include "tests/system/saver_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using saver_test::callsOf;
using saver_test::expectedFrame;
using saver_test::freshDesktop;
using saver_test::runWinMain;
using saver_test::shownOn;
using saver_test::showsFrame;

constexpr DWORD startTime = 5000;

// Runs frames frames; the clock during each vertical-blank wait, in order.
// A shown frame is checked on the way: during wait k + 1 the display shows
// frame k, rendered at the clock of wait k - renderedWaitsEarlier.
std::vector<DWORD> clocksOfWaits(int frames, int checkedFrame, int renderedWaitsEarlier) {
    std::vector<DWORD> clocks;
    sim::setTime(startTime);
    sim::everyFrame([&clocks, frames, checkedFrame, renderedWaitsEarlier](int frame) {
        clocks.push_back(sim::now());
        if (frame == checkedFrame + 1) {
            const DWORD rendered =
                clocks[static_cast<std::size_t>(checkedFrame - 1 - renderedWaitsEarlier)];
            EXPECT_TRUE(showsFrame(shownOn(0), expectedFrame(rendered)))
                << "frame " << checkedFrame;
        }
        if (frame == frames) sim::deliver(sim::keyDown('Q'));
    });
    EXPECT_EQ(runWinMain(), 0);
    return clocks;
}

// The names of the frame cycle's calls, one frame per line, from frame from on.
std::vector<std::string> cycles(int from, int count) {
    std::vector<std::string> lines;
    std::string line;
    int frame = 0;
    for (const sim::Call& call :
         callsOf({"Lock", "Unlock", "Sleep", "WaitForVerticalBlank", "Blt"})) {
        if (frame >= from && frame < from + count) (line += line.empty() ? "" : " ") += call.name;
        if (call.name == "Blt") {
            if (frame >= from && frame < from + count) lines.push_back(line);
            line.clear();
            ++frame;
        }
    }
    return lines;
}

struct Display {
    DWORD refreshRate;
    bool rateKnown;  // whether GetMonitorFrequency tells it
    int framesPerSecond;
};

void PrintTo(const Display& display, std::ostream* out) {
    *out << display.refreshRate << " Hz" << (display.rateKnown ? "" : ", not told");
}

class WaitReturningAtOnce : public ::testing::TestWithParam<Display> {};

TEST_P(WaitReturningAtOnce, DrawsAtMostOneFramePerRefresh) {
    const Display display = GetParam();
    freshDesktop({sim::DisplaySize{1024, 768, display.refreshRate}});
    if (!display.rateKnown) sim::failCall("GetMonitorFrequency", 0, DDERR_UNSUPPORTED);
    const int frames = 3 * display.framesPerSecond;
    // A paced frame is rendered after its sleep, at the clock of its own wait.
    const std::vector<DWORD> clocks = clocksOfWaits(frames, 2 * display.framesPerSecond, 0);
    ASSERT_EQ(static_cast<int>(clocks.size()), frames);

    // Once the wait is found out (within the first nine frames), any second
    // of the simulated clock holds at most one frame per period, and the
    // frames keep up with the refresh.
    const int rate = display.framesPerSecond;
    for (int i = 9; i + rate < frames; ++i) {
        ASSERT_GE(clocks[i + rate] - clocks[i], 1000u) << "frames " << i << " to " << i + rate;
        ASSERT_LE(clocks[i + rate] - clocks[i], 1000u + 1000u / rate + 1)
            << "frames " << i << " to " << i + rate;
    }
    // Each paced frame: the sleep, then upload, wait and blit as ever.
    for (const std::string& cycle : cycles(10, 20))
        EXPECT_EQ(cycle, "Sleep Lock Unlock WaitForVerticalBlank Blt");
}

INSTANTIATE_TEST_SUITE_P(Rates, WaitReturningAtOnce,
                         ::testing::Values(Display{60, true, 60}, Display{75, true, 75},
                                           Display{75, false, 60}),
                         [](const auto& info) {
                             return std::to_string(info.param.refreshRate) + "Hz" +
                                    (info.param.rateKnown ? "" : "_unknownSo60");
                         });

TEST(WaitThatBlocks, KeepsTheFrameCycleWithoutSleeping) {
    freshDesktop(1);
    sim::setAutoAdvance(16);
    // Each wait moves the clock on, so a frame is rendered at the clock of the wait before its own.
    const std::vector<DWORD> clocks = clocksOfWaits(40, 20, 1);
    ASSERT_EQ(clocks.size(), 40u);
    EXPECT_EQ(sim::countCalls("Sleep"), 0);
    EXPECT_EQ(sim::countCalls("GetMonitorFrequency"), 0);
    for (const std::string& cycle : cycles(0, 39))
        EXPECT_EQ(cycle, "Lock Unlock WaitForVerticalBlank Blt");
}

}  // namespace
