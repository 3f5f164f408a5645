// The main loop: frames only while active, every queued message handled
// before the next frame, and one clean end however many exit requests.
#include "shell/main_loop.h"

#include "display/device_set.h"
#include "tests/system/saver_run.h"

#include <gtest/gtest.h>

namespace {

using saver_test::callsOf;
using saver_test::findCall;
using saver_test::freshDesktop;
using saver_test::runWinMain;

TEST(MainLoop, InactiveWindowDrawsNothingAndWaitsForMessages) {
    freshDesktop(1);
    sim::setShowWindowActivates(false);
    sim::whenIdle(sim::buttonDown());
    sim::whenIdle(sim::keyDown(0x20));
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_EQ(sim::verticalBlankCount(), 0);
    EXPECT_EQ(sim::countCalls("Lock"), 0);
    EXPECT_EQ(sim::countCalls("Blt"), 0);
    EXPECT_GE(sim::countCalls("WaitMessage"), 2);
    EXPECT_TRUE(sim::nothingLeaked());
}

// Activation states as WM_ACTIVATE brings them: any nonzero state draws.
struct ActivationCase {
    WORD state;
    int framesBeforeKey;  // frames drawn before the key that ends the run
};

class Activation : public ::testing::TestWithParam<ActivationCase> {};

TEST_P(Activation, DrawsWhileNonzero) {
    freshDesktop(1);
    sim::setShowWindowActivates(false);
    sim::whenIdle(sim::activate(GetParam().state));
    std::vector<std::int32_t> seen;
    sim::everyFrame([&](int frame) {
        seen.push_back(isActive);
        if (frame == 3) sim::deliver(sim::keyDown('Q'));
    });
    // Inactive: the run only ends when WaitMessage is given the key.
    sim::whenIdle(sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_EQ(sim::verticalBlankCount(), GetParam().framesBeforeKey);
    for (std::int32_t state : seen) EXPECT_EQ(state, GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(States, Activation,
                         ::testing::Values(ActivationCase{WA_ACTIVE, 3},
                                           ActivationCase{WA_CLICKACTIVE, 3},
                                           ActivationCase{WA_INACTIVE, 0}));

TEST(MainLoop, DeactivationStopsFramesUntilReactivated) {
    freshDesktop(1);
    sim::onFrame(2, sim::deactivate());
    sim::whenIdle(sim::activate(WA_ACTIVE));
    sim::onFrame(4, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_EQ(sim::verticalBlankCount(), 4);
    // Between frame 2 and frame 3 the loop slept in WaitMessage.
    const int second = findCall("WaitForVerticalBlank", -1, findCall("WaitForVerticalBlank") + 1);
    const int third = findCall("WaitForVerticalBlank", -1, second + 1);
    const int wait = findCall("WaitMessage", -1, second);
    EXPECT_NE(wait, -1);
    EXPECT_LT(wait, third);
}

TEST(MainLoop, EveryQueuedMessageIsDispatchedBeforeTheNextFrame) {
    freshDesktop(1);
    sim::everyFrame([](int frame) {
        if (frame != 2) return;
        sim::deliver(sim::buttonDown());
        sim::deliver(sim::wheel(120));
        sim::deliver(sim::buttonUp());
        sim::deliver(sim::mouseMove(40, 30));  // becomes the origin
        sim::deliver(sim::buttonDown(1));
    });
    sim::onFrame(4, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    const int secondFrame =
        findCall("WaitForVerticalBlank", -1, findCall("WaitForVerticalBlank") + 1);
    const int nextLock = findCall("Lock", -1, secondFrame);
    const std::vector<sim::Call>& log = sim::calls();
    int dispatched = 0;
    for (int i = secondFrame; i < nextLock; ++i) {
        if (log[i].name == "DispatchMessageA") ++dispatched;
    }
    EXPECT_EQ(dispatched, 5);
    EXPECT_EQ(sim::verticalBlankCount(), 4);
}

// A key and a move away from the origin in one drain: two exit requests,
// one end, no frame after them, every object released once.
TEST(MainLoop, KeyAndMouseMoveInOneDrainEndOnce) {
    freshDesktop(2);
    sim::onFrame(1, sim::mouseMove(100, 100));
    sim::everyFrame([](int frame) {
        if (frame != 3) return;
        sim::deliver(sim::keyDown('K'));
        sim::deliver(sim::mouseMove(101, 100));
    });
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_EQ(sim::verticalBlankCount(), 3);
    int quitsRetrieved = 0;
    for (const sim::Call& call : callsOf({"GetMessageA"}))
        quitsRetrieved += call.retrieved == WM_QUIT;
    EXPECT_EQ(quitsRetrieved, 1);
    EXPECT_EQ(sim::countCalls("Release"), 8);
    EXPECT_TRUE(sim::problems().empty()) << sim::formatCalls();
    EXPECT_TRUE(sim::nothingLeaked());
    // Nothing touches the devices after the first release.
    const int firstRelease = findCall("Release");
    EXPECT_EQ(findCall("Lock", -1, firstRelease), -1);
    EXPECT_EQ(findCall("Blt", -1, firstRelease), -1);
    EXPECT_EQ(findCall("WaitForVerticalBlank", -1, firstRelease), -1);
}

TEST(MainLoop, GetMessageErrorEndsTheLoopWithZero) {
    freshDesktop(1);
    sim::onFrame(2, sim::buttonDown());
    sim::failCall("GetMessageA", -1, DDERR_GENERIC);
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_EQ(sim::verticalBlankCount(), 2);
}

// Enumeration that reports nothing at all: start-up still succeeds, but no
// frame runs and the loop sleeps until a key, without touching any device.
TEST(MainLoop, WithoutAnyDeviceTheLoopWaitsAndAKeyEndsIt) {
    freshDesktop(1);
    sim::failCall("DirectDrawEnumerateExA", -1, DDERR_GENERIC);
    sim::whenIdle(sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_EQ(deviceCount(), 0u);
    EXPECT_EQ(sim::countCalls("DirectDrawCreateEx"), 0);
    EXPECT_EQ(sim::verticalBlankCount(), 0);
    EXPECT_GE(sim::countCalls("WaitMessage"), 1);
    EXPECT_TRUE(sim::messageBoxes().empty());
}

}  // namespace
