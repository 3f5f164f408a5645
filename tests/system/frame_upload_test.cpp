// Each frame is rendered once for the clock and reaches every work surface
// that can be locked; what a display shows is exactly that frame's inner part.
#include "display/frame_upload.h"

#include "tests/system/saver_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace saver_test;

constexpr DWORD startTime = 987654;
constexpr DWORD frameStep = 17;

// The clock frame k (1 = first) is rendered at.
DWORD clockOfFrame(int k) { return startTime + static_cast<DWORD>(k - 1) * frameStep; }

// A run of frames frames at a steady clock; shown[k] is what each display
// shows after frame k's presentation.
struct FrameRun {
    std::vector<std::vector<Shown>> shown;  // [frame][display]
};

// The renderer's clock readings: every timeGetTime but the one the frame
// pacing takes right after each vertical-blank wait.
int renderingClockReads() {
    int reads = 0;
    const std::vector<sim::Call>& log = sim::calls();
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].name != "timeGetTime") continue;
        reads += !(i > 0 && log[i - 1].name == "WaitForVerticalBlank");
    }
    return reads;
}

FrameRun runFrames(int displays, int frames) {
    FrameRun run;
    run.shown.resize(static_cast<std::size_t>(frames) + 1);
    sim::setTime(startTime);
    sim::setAutoAdvance(frameStep);
    sim::everyFrame([&run, displays, frames](int frame) {
        // During frame k's wait the displays still show frame k - 1.
        if (frame < 2) return;
        for (int d = 0; d < displays; ++d) run.shown[frame - 1].push_back(shownOn(d));
        if (frame == frames + 1) sim::deliver(sim::keyDown('Q'));
    });
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_EQ(sim::verticalBlankCount(), frames + 1);
    return run;
}

TEST(FrameUpload, OneDisplayRendersStraightIntoTheLockedSurface) {
    freshDesktop(1);
    std::memset(SharedFrame, 0xA5, sizeof SharedFrame);
    const FrameRun run = runFrames(1, 3);

    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(showsFrame(run.shown[k][0], expectedFrame(clockOfFrame(k)))) << "frame " << k;
    }
    EXPECT_TRUE(std::all_of(SharedFrame, SharedFrame + frameSize,
                            [](std::uint8_t b) { return b == 0xA5; }));
    // The whole surface, waiting until it can be locked.
    for (const sim::Call& call : saver_test::callsOf({"Lock", "Unlock"})) {
        EXPECT_FALSE(call.rect.has_value()) << sim::formatCall(call);
        if (call.name == "Lock") {
            EXPECT_EQ(call.flags, static_cast<DWORD>(DDLOCK_WAIT));
        }
    }
}

class SeveralDisplays : public ::testing::TestWithParam<int> {};

// Rendered once into SharedFrame, then copied: a clock that moves between
// the copies changes nothing on any display.
TEST_P(SeveralDisplays, ShowTheSameFrameFromOneRendering) {
    const int displays = GetParam();
    freshDesktop(displays);
    sim::afterCall("Lock", 0, 1, [] { sim::advanceTime(3333); });
    const FrameRun run = runFrames(displays, 2);

    const saver_test::Frame first = expectedFrame(clockOfFrame(1));
    const saver_test::Frame second = expectedFrame(clockOfFrame(2) + 3333);
    for (int d = 0; d < displays; ++d) {
        EXPECT_TRUE(showsFrame(run.shown[1][d], first)) << "display " << d;
        EXPECT_TRUE(showsFrame(run.shown[2][d], second)) << "display " << d;
    }
    // The last frame, rendered during the wait that delivered the key, is still there.
    EXPECT_EQ(std::memcmp(SharedFrame, expectedFrame(clockOfFrame(3) + 3333).data(), frameSize), 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, SeveralDisplays, ::testing::Values(2, 3));

TEST(FrameUpload, FailedLockOnTheOnlyDisplaySkipsRenderingButStillPresents) {
    freshDesktop(1);
    sim::failCall("Lock", 0, DDERR_SURFACEBUSY, 2);
    std::memset(SharedFrame, 0xA5, sizeof SharedFrame);
    const FrameRun run = runFrames(1, 3);

    EXPECT_TRUE(showsFrame(run.shown[2][0], expectedFrame(clockOfFrame(1))));
    EXPECT_TRUE(showsFrame(run.shown[3][0], expectedFrame(clockOfFrame(3))));
    EXPECT_EQ(sim::countCalls("Blt"), 4);
    EXPECT_EQ(sim::countCalls("Unlock"), 3);  // none for the failed lock
    EXPECT_EQ(renderingClockReads(), 2 * 3);  // nor any rendering
    EXPECT_TRUE(std::all_of(SharedFrame, SharedFrame + frameSize,
                            [](std::uint8_t b) { return b == 0xA5; }));
}

TEST(FrameUpload, FailedLockOnOneOfTwoDisplaysKeepsItsPreviousFrame) {
    freshDesktop(2);
    sim::failCall("Lock", 1, DDERR_SURFACEBUSY, 2);
    const FrameRun run = runFrames(2, 3);

    EXPECT_TRUE(showsFrame(run.shown[2][0], expectedFrame(clockOfFrame(2))));
    EXPECT_TRUE(showsFrame(run.shown[2][1], expectedFrame(clockOfFrame(1))));
    EXPECT_TRUE(showsFrame(run.shown[3][1], expectedFrame(clockOfFrame(3))));
}

// A work surface whose rows lie further apart than 640 bytes.
class WiderPitch : public ::testing::TestWithParam<int> {};

TEST_P(WiderPitch, StillShowsTheFrame) {
    const int displays = GetParam();
    freshDesktop(displays);
    sim::setWorkSurfacePitch(704);
    const FrameRun run = runFrames(displays, 2);

    for (int d = 0; d < displays; ++d) {
        EXPECT_TRUE(showsFrame(run.shown[2][d], expectedFrame(clockOfFrame(2)))) << "display " << d;
    }
    const std::vector<sim::Call> locks = saver_test::callsOf({"Lock"});
    ASSERT_FALSE(locks.empty());
}

INSTANTIATE_TEST_SUITE_P(Counts, WiderPitch, ::testing::Values(1, 2));

// The renderer reads the clock twice per frame: the light from the first
// reading, the scroll from the second.
TEST(FrameUpload, LightAndScrollComeFromTheirOwnClockReadings) {
    freshDesktop(2);
    sim::setTime(50000);
    sim::afterCall("timeGetTime", -1, 1, [] { sim::advanceTime(2500); });
    Shown shown;
    sim::everyFrame([&](int frame) {
        if (frame != 2) return;
        shown = shownOn(1);
        sim::deliver(sim::keyDown('Q'));
    });
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_TRUE(showsFrame(shown, expectedFrame(50000, 52500)));
    // Two frames, each rendered once for both displays.
    EXPECT_EQ(renderingClockReads(), 4);
}

}  // namespace
