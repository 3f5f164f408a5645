// A long run: a clock sweep across the 32-bit wrap that visits all 480
// scroll rows and more than one 100-second light period, with lost surfaces,
// failed locks and busy blits along the way, ending cleanly on a key.
#include "effect/frame_renderer.h"
#include "tests/system/saver_run.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using saver_test::expectedFrame;
using saver_test::shownOn;
using saver_test::showsFrame;

constexpr DWORD startTime = 0xFFFFFFFFu - 40000u;  // the clock wraps during the run
constexpr DWORD frameStep = 230;                   // 23 scroll rows: every row comes round

DWORD clockOfFrame(int k) { return startTime + static_cast<DWORD>(k - 1) * frameStep; }

TEST(LongRun, SweepsTheClockThroughFaultsAndEndsCleanly) {
    // Enough frames for every scroll row and a whole light period.
    std::set<std::int32_t> rows;
    int frames = 0;
    while (rows.size() < 480 || static_cast<DWORD>(frames - 1) * frameStep < 100000) {
        rows.insert(scrollRowAt(clockOfFrame(++frames)));
    }
    ASSERT_LT(clockOfFrame(frames), startTime) << "the sweep must cross the wrap";

    saver_test::freshDesktop(2, frames + 10);
    sim::setTime(startTime);
    sim::setAutoAdvance(frameStep);

    const int lostOnZero = 100;
    const int lostOnOne = 250;
    const int lockFailsOnOne = 300;
    const int busyBlits = 400;
    sim::failCall("Lock", 1, DDERR_SURFACEBUSY, lockFailsOnOne);

    // Frames to compare, and what each display must show after them.
    std::map<int, std::string> checked;  // frame -> failure text, empty when good
    std::set<int> toCheck = {1, 2, lostOnZero, lostOnOne, lockFailsOnOne, busyBlits, frames};
    for (int k = 1; k <= frames; ++k) {
        if (k % 60 == 0) toCheck.insert(k);
    }
    int wrapFrame = 0;
    for (int k = 2; k <= frames; ++k) {
        if (clockOfFrame(k) < clockOfFrame(k - 1)) wrapFrame = k;
    }
    toCheck.insert(wrapFrame);
    toCheck.insert(wrapFrame - 1);

    sim::everyFrame([&](int frame) {
        const int previous = frame - 1;  // what the displays show during this wait
        if (toCheck.count(previous) != 0) {
            for (int d = 0; d < 2; ++d) {
                // The failed lock leaves display 1 with the frame before.
                const int expected =
                    (d == 1 && previous == lockFailsOnOne) ? previous - 1 : previous;
                const auto result = showsFrame(shownOn(d), expectedFrame(clockOfFrame(expected)));
                checked[previous] +=
                    result ? "" : "display " + std::to_string(d) + ": " + result.message() + "; ";
            }
        }
        if (frame == lostOnZero) sim::loseSurfaces(0);
        if (frame == lostOnOne) sim::loseSurfaces(1);
        if (frame == busyBlits) {
            sim::scriptResults(
                "Blt", 0, {DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING});
        }
        if (frame == 10) sim::deliver(sim::mouseMove(320, 240));   // the origin
        if (frame == 200) sim::deliver(sim::mouseMove(320, 240));  // at the origin: goes on
        if (frame == frames + 1) sim::deliver(sim::keyDown('Q'));
    });

    EXPECT_EQ(saver_test::runWinMain(), 0);

    EXPECT_EQ(sim::verticalBlankCount(), frames + 1);
    EXPECT_EQ(checked.size(), toCheck.size());
    for (const auto& [frame, failure] : checked) EXPECT_EQ(failure, "") << "frame " << frame;
    EXPECT_GE(sim::countCalls("Restore"), 4);
    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_TRUE(sim::problems().empty());
    EXPECT_TRUE(sim::nothingLeaked());
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(sim::display(d).mode.bitsPerPixel, 32u);
        EXPECT_FALSE(sim::display(d).exclusive);
    }
    RecordProperty("frames", frames);
}

}  // namespace
