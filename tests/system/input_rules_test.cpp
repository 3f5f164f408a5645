// What ends the saver: any key, or a mouse move away from the first
// position reported after start-up; nothing else does.
#include "shell/main_loop.h"
#include "shell/saver_window.h"
#include "tests/system/saver_run.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using saver_test::findCall;
using saver_test::freshDesktop;
using saver_test::runWinMain;

constexpr int firstInputFrame = 2;  // input i arrives during frame firstInputFrame + i
constexpr WPARAM closingKey = 'Q';  // ends every run that the case's input did not end

struct InputCase {
    const char* name;
    std::vector<sim::Input> input;
    bool ends;                   // the last input ends the saver, none before it does
    bool whileInactive = false;  // the window is deactivated first; input arrives while it waits
};

void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }

std::vector<InputCase> inputCases() {
    using sim::mouseMove;
    return {
        {"FirstMoveSetsTheOrigin", {mouseMove(600, 20)}, false},
        {"MoveBackToTheOrigin", {mouseMove(50, 60), mouseMove(50, 60), mouseMove(50, 60)}, false},
        {"OnePixelInX", {mouseMove(50, 60), mouseMove(50, 60), mouseMove(51, 60)}, true},
        {"OnePixelInY", {mouseMove(50, 60), mouseMove(50, 59)}, true},
        {"ComparedWithTheFirstPosition",
         {mouseMove(50, 60), mouseMove(50, 60), mouseMove(90, 10)},
         true},
        {"NegativeOriginKept", {mouseMove(-30, -4), mouseMove(-30, -4)}, false},
        {"NegativeOriginLeft", {mouseMove(-30, -4), mouseMove(-30, -5)}, true},
        {"ButtonsAndWheel",
         {sim::buttonDown(0), sim::buttonUp(0), sim::buttonDown(1), sim::buttonUp(1),
          sim::buttonDown(2), sim::wheel(120), sim::wheel(-240)},
         false},
        {"ButtonsAtTheOrigin",
         {mouseMove(7, 7), sim::buttonDown(0), sim::buttonUp(0), mouseMove(7, 7)},
         false},
        {"AnyKey", {sim::keyDown('A')}, true},
        {"EscapeKey", {sim::keyDown(0x1B)}, true},
        {"KeyAfterTheOrigin", {mouseMove(7, 7), sim::keyDown(0x10)}, true},
        {"F10ArrivesAsSystemKey", {sim::systemKeyDown(0x79)}, true},
        {"AltKey", {sim::systemKeyDown('X')}, true},
        {"KeyWhileInactive", {sim::keyDown('A')}, true, true},
        {"MoveWhileInactive", {mouseMove(3, 3), mouseMove(3, 3), mouseMove(4, 3)}, true, true},
        {"OriginWhileInactive", {mouseMove(3, 3), mouseMove(3, 3), sim::wheel(120)}, false, true},
    };
}

bool closingKeyReachedTheWindow() {
    for (const sim::Call& call : saver_test::callsOf({"WindowProc"})) {
        if (call.message == WM_KEYDOWN && call.wParam == closingKey) return true;
    }
    return false;
}

class InputRule : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputRule, EndsTheSaverOrNot) {
    const InputCase& c = GetParam();
    const int inputs = static_cast<int>(c.input.size());
    freshDesktop(1);
    if (c.whileInactive) {
        sim::onFrame(firstInputFrame, sim::deactivate());
        for (const sim::Input& input : c.input) sim::whenIdle(input);
        sim::whenIdle(sim::keyDown(closingKey));
    } else {
        for (int i = 0; i < inputs; ++i) sim::onFrame(firstInputFrame + i, c.input[i]);
        sim::onFrame(firstInputFrame + inputs, sim::keyDown(closingKey));
    }
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_EQ(closingKeyReachedTheWindow(), !c.ends) << sim::formatCalls();
    if (!c.whileInactive) {
        EXPECT_EQ(sim::verticalBlankCount(), firstInputFrame + inputs - (c.ends ? 1 : 0));
    }
    EXPECT_TRUE(sim::nothingLeaked());
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputRule, ::testing::ValuesIn(inputCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The mode change leaves the pointer's position pending; it is dropped, so
// the first move the loop dispatches becomes the origin instead.
TEST(InputRules, MoveLeftPendingByTheModeChangeIsDropped) {
    freshDesktop(1);
    sim::setModeChangeLeavesMouseMove(true);
    std::int32_t countAtFirstFrame = -1;
    sim::everyFrame([&](int frame) {
        if (frame == 1) countAtFirstFrame = mouseMoveCount;
    });
    sim::onFrame(1, sim::mouseMove(5, 5));
    sim::onFrame(2, sim::mouseMove(5, 5));
    sim::onFrame(3, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_EQ(countAtFirstFrame, 0);
    EXPECT_EQ(sim::verticalBlankCount(), 3);
    EXPECT_EQ(mouseMoveCount, 1);
    EXPECT_EQ(mouseOrigin.x, 5);
    EXPECT_EQ(mouseOrigin.y, 5);

    // Dropped by one filtered, removing peek, after the last surface was made.
    const std::vector<sim::Call> peeks = saver_test::callsOf({"PeekMessageA"});
    int discarding = 0;
    for (const sim::Call& peek : peeks) {
        if (peek.message == WM_MOUSEMOVE && peek.messageMax == WM_MOUSEMOVE &&
            peek.flags == PM_REMOVE) {
            ++discarding;
        }
    }
    EXPECT_EQ(discarding, 1);
}

// Client coordinates are signed: a display left of or above the primary
// one reports negative positions, and the origin keeps them so.
TEST(InputRules, OriginKeepsNegativeCoordinates) {
    freshDesktop(1);
    sim::onFrame(1, sim::mouseMove(-30, -4));
    sim::onFrame(2, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_EQ(mouseOrigin.x, -30);
    EXPECT_EQ(mouseOrigin.y, -4);
}

TEST(InputRules, PointerIsHiddenOverTheWindow) {
    freshDesktop(1);
    sim::onFrame(1, sim::mouseMove(20, 20));
    sim::onFrame(2, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_EQ(sim::cursor(), nullptr);
    const std::vector<sim::Call> setCursor = saver_test::callsOf({"SetCursor"});
    ASSERT_FALSE(setCursor.empty());
    for (const sim::Call& call : setCursor) EXPECT_EQ(call.value, 0);
}

// Only the low word of WM_ACTIVATE's wParam is the state; the high word
// (the minimized flag) is ignored.
TEST(InputRules, ActivationTakesTheLowWordOnly) {
    freshDesktop(1);
    sim::setShowWindowActivates(false);
    ASSERT_TRUE(createSaverWindow(GetModuleHandleA(nullptr), SW_SHOW));
    const struct {
        WPARAM wParam;
        std::int32_t isActive;
    } cases[] = {{MAKEWPARAM(WA_ACTIVE, 1), 1},
                 {MAKEWPARAM(WA_INACTIVE, 1), 0},
                 {WA_CLICKACTIVE, 2},
                 {MAKEWPARAM(WA_CLICKACTIVE, 0xFFFF), 2},
                 {WA_INACTIVE, 0}};
    for (const auto& c : cases) {
        saverWindowProc(saverWindow, WM_ACTIVATE, c.wParam, 0);
        EXPECT_EQ(isActive, c.isActive) << "wParam " << std::hex << c.wParam;
    }
}

}  // namespace
