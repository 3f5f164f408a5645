// Presentation: the blit of (2, 2)-(638, 478) per display, and what each
// Blt and Restore result leads to.
#include "tests/system/saver_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace saver_test;

using Step = std::pair<std::string, sim::ObjectKind>;
// The object kind is part of a step because both surfaces are restored through the same call name;
// without it, a swapped restore order would go unnoticed.
const Step blt{"Blt", sim::ObjectKind::primarySurface};
const Step restorePrimary{"Restore", sim::ObjectKind::primarySurface};
const Step restoreWork{"Restore", sim::ObjectKind::workSurface};

// Results are handed out in call order and steps lists what device 0 must then do. For example, a
// lost surface followed by a failed primary restore gives one Blt and one Restore, with no work
// restore and no second Blt.
struct PresentCase {
    const char* name;
    std::vector<std::optional<HRESULT>> bltResults;
    std::vector<std::optional<HRESULT>> restoreResults;  // primary's, then work's
    std::vector<Step> steps;                             // device 0's calls in the frame
    bool shown;                                          // device 0 shows the frame after it
};

std::vector<PresentCase> presentCases() {
    // An entry of none lets that call run as usual.
    const std::optional<HRESULT> ok;
    return {
        {"Succeeds", {ok}, {}, {blt}, true},
        {"StillDrawingRepeats",
         {DDERR_WASSTILLDRAWING, DDERR_WASSTILLDRAWING, ok},
         {},
         {blt, blt, blt},
         true},
        {"LostRestoresPrimaryThenWorkThenRepeats",
         {DDERR_SURFACELOST, ok},
         {ok, ok},
         {blt, restorePrimary, restoreWork, blt},
         true},
        {"LostThenStillDrawing",
         {DDERR_SURFACELOST, DDERR_WASSTILLDRAWING, ok},
         {ok, ok},
         {blt, restorePrimary, restoreWork, blt, blt},
         true},
        {"FailedPrimaryRestoreSkips",
         {DDERR_SURFACELOST},
         {DDERR_GENERIC},
         {blt, restorePrimary},
         false},
        {"FailedWorkRestoreSkips",
         {DDERR_SURFACELOST},
         {ok, DDERR_SURFACELOST},
         {blt, restorePrimary, restoreWork},
         false},
        {"OtherResultSkips", {DDERR_SURFACEBUSY}, {}, {blt}, false},
        {"InvalidRectSkips", {DDERR_INVALIDRECT}, {}, {blt}, false},
        {"GenericSkips", {DDERR_GENERIC}, {}, {blt}, false},
    };
}

void PrintTo(const PresentCase& c, std::ostream* out) { *out << c.name; }

class PresentResult : public ::testing::TestWithParam<PresentCase> {};

// Only device 0 gets scripted results; device 1 runs normally and shows that trouble on one
// display does not hold up the next.
TEST_P(PresentResult, IsAnsweredAsItMust) {
    const PresentCase& c = GetParam();
    freshDesktop(2);
    sim::setTime(4242);
    sim::scriptResults("Blt", 0, c.bltResults);
    // Cases without restore results expect no Restore at all, so nothing is scripted for it.
    if (!c.restoreResults.empty()) sim::scriptResults("Restore", 0, c.restoreResults);
    std::vector<Shown> afterFirstFrame;
    // During frame 2's wait the displays still show the outcome of frame 1, the one the scripted
    // results apply to. The key ends the run there.
    sim::everyFrame([&](int frame) {
        if (frame != 2) return;
        afterFirstFrame = {shownOn(0), shownOn(1)};
        sim::deliver(sim::keyDown('Q'));
    });
    EXPECT_EQ(runWinMain(), 0);

    // Searching from just past the first wait finds the second. Frame 1's blits lie between the
    // two, so cutting the log here keeps frame 2's Blt calls out of the steps.
    const int secondWait =
        findCall("WaitForVerticalBlank", -1, findCall("WaitForVerticalBlank") + 1);
    std::vector<Step> steps;
    int deviceOneBlts = 0;
    for (int i = 0; i < secondWait; ++i) {
        const sim::Call& call = sim::calls()[i];
        if (call.name != "Blt" && call.name != "Restore") continue;
        if (call.device == 0) steps.push_back({std::string(call.name), call.object});
        if (call.device == 1 && call.name == "Blt") ++deviceOneBlts;
    }
    EXPECT_EQ(steps, c.steps) << sim::formatCalls();
    // The next display follows whatever happened to this one.
    EXPECT_EQ(deviceOneBlts, 1);
    // Stops the test before the indexing below if the run ended without reaching frame 2.
    ASSERT_EQ(afterFirstFrame.size(), 2u);
    EXPECT_TRUE(showsFrame(afterFirstFrame[1], expectedFrame(4242)));
    if (c.shown) {
        EXPECT_TRUE(showsFrame(afterFirstFrame[0], expectedFrame(4242)));
    } else {
        // Frame 1 is the first presentation, so a skipped blit leaves display 0 with no pixel
        // written at all, rather than with an older picture.
        EXPECT_EQ(
            std::count(afterFirstFrame[0].written.begin(), afterFirstFrame[0].written.end(), true),
            0);
    }
}

INSTANTIATE_TEST_SUITE_P(Results, PresentResult, ::testing::ValuesIn(presentCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The key arrives during frame 3's wait, yet that frame is still presented: 3 frames on 3 displays
// make 9 blits. The bounds are sampled in that wait, after two presentations.
TEST(Presentation, EveryBlitCopiesTheInnerRectangleInPlace) {
    freshDesktop(3);
    std::vector<RECT> bounds;
    sim::everyFrame([&](int frame) {
        if (frame != 3) return;
        for (int d = 0; d < 3; ++d) bounds.push_back(sim::writtenBounds(d));
        sim::deliver(sim::keyDown('Q'));
    });
    EXPECT_EQ(runWinMain(), 0);

    const std::vector<sim::Call> blits = saver_test::callsOf({"Blt"});
    EXPECT_EQ(blits.size(), 9u);
    // Right and bottom are exclusive, so columns 2 to 637 and rows 2 to 477 are copied, 636 by 476
    // pixels.
    const RECT inner{2, 2, 638, 478};
    // Equal source and destination rectangles mean the picture is neither moved nor scaled.
    for (const sim::Call& call : blits) {
        ASSERT_TRUE(call.rect.has_value());
        ASSERT_TRUE(call.sourceRect.has_value());
        EXPECT_EQ(*call.rect, inner);
        EXPECT_EQ(*call.sourceRect, inner);
        EXPECT_EQ(call.flags, 0u);
        EXPECT_EQ(call.object, sim::ObjectKind::primarySurface);
    }
    ASSERT_EQ(bounds.size(), 3u);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(bounds[d], inner) << "display " << d;
}

// Only device 0's vertical blank paces the frames, and the blits follow it.
TEST(Presentation, PacedByDeviceZero) {
    freshDesktop(2);
    sim::onFrame(2, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    // Two frames on two displays give two waits, not four: the wait happens once per frame, not
    // once per display.
    const std::vector<sim::Call> waits = saver_test::callsOf({"WaitForVerticalBlank"});
    ASSERT_EQ(waits.size(), 2u);
    for (const sim::Call& wait : waits) {
        EXPECT_EQ(wait.device, 0);
        EXPECT_EQ(wait.flags, static_cast<DWORD>(DDWAITVB_BLOCKBEGIN));
    }
    // Device 1's work surface is already filled and unlocked before the first wait, so only the
    // blits remain to be done after the vertical blank begins.
    const int wait = findCall("WaitForVerticalBlank");
    EXPECT_LT(findCall("Unlock", 1), wait);
    EXPECT_GT(findCall("Blt", 0), wait);
}

}  // namespace
