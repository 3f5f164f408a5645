// Outside input as the window sees it.
#include "platform/host/input.h"

#include "test_window.h"

namespace platform_test {
namespace {

// Each test begins with one shown window and an empty record, so what received() and drain() hold
// afterwards comes from the input under test. Sent messages show up in the first, posted ones in
// the second.
class InputTest : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        window = makeWindow();
        ShowWindow(window, SW_SHOWDEFAULT);
        // Showing the window has already sent it WM_ACTIVATE. Left in the record, that would come
        // first in every exact comparison of receivedMessages().
        received().clear();
    }

    // Takes the queued messages without dispatching them, so none of them reaches
    // recordingProcedure and the record keeps to messages that were sent directly.
    std::vector<MSG> drain() {
        std::vector<MSG> messages;
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) messages.push_back(msg);
        return messages;
    }

    HWND window = nullptr;
};

TEST_F(InputTest, MouseMoveSendsSetCursorFirstAndPostsTheClientPosition) {
    sim::deliver(sim::mouseMove(300, 200));
    ASSERT_EQ(receivedMessages(), (std::vector<UINT>{WM_SETCURSOR}));
    // WM_SETCURSOR packs two values into lParam: the hit-test result in the low word and the mouse
    // message that caused it in the high word.
    EXPECT_EQ(LOWORD(received()[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(received()[0].lParam), WM_MOUSEMOVE);
    std::vector<MSG> queued = drain();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(queued[0].hwnd, window);
    // The window is a borderless popup at 0,0, so its client coordinates equal the screen position
    // that was scripted.
    EXPECT_EQ(queued[0].lParam, MAKELPARAM(300, 200));
}

// Both moves are delivered before anything is retrieved. If moves were merged, one message at 2,2
// would be left.
TEST_F(InputTest, EveryScriptedMoveIsAMessageOfItsOwn) {
    sim::deliver(sim::mouseMove(1, 1));
    sim::deliver(sim::mouseMove(2, 2));
    std::vector<MSG> queued = drain();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].lParam, MAKELPARAM(1, 1));
    EXPECT_EQ(queued[1].lParam, MAKELPARAM(2, 2));
}

TEST_F(InputTest, EachInputBecomesItsMessage) {
    struct Case {
        sim::Input input;
        UINT message;
        WPARAM wParam;
    };
    // For button messages wParam holds the buttons down after the event, hence MK_LBUTTON on the
    // press and 0 on the release. The wheel delta sits in the high word: -120 becomes 0xFF88 there
    // and the low word stays 0.
    const Case cases[] = {
        {sim::keyDown(0x41), WM_KEYDOWN, 0x41},
        {sim::systemKeyDown(0x79), WM_SYSKEYDOWN, 0x79},
        {sim::buttonDown(0), WM_LBUTTONDOWN, MK_LBUTTON},
        {sim::buttonUp(0), WM_LBUTTONUP, 0},
        {sim::buttonDown(1), WM_RBUTTONDOWN, MK_RBUTTON},
        {sim::buttonUp(1), WM_RBUTTONUP, 0},
        {sim::buttonDown(2), WM_MBUTTONDOWN, MK_MBUTTON},
        {sim::buttonUp(2), WM_MBUTTONUP, 0},
        {sim::wheel(-120), WM_MOUSEWHEEL, MAKEWPARAM(0, -120)},
        {sim::closeRequest(), WM_CLOSE, 0},
    };
    for (const Case& c : cases) {
        sim::deliver(c.input);
        std::vector<MSG> queued = drain();
        ASSERT_EQ(queued.size(), 1u) << c.message;
        EXPECT_EQ(queued[0].message, c.message);
        EXPECT_EQ(queued[0].wParam, c.wParam) << c.message;
        EXPECT_EQ(queued[0].hwnd, window);
    }
}

TEST_F(InputTest, ActivationIsSentAtOnceAndWakesAWaitingProgram) {
    sim::deliver(sim::deactivate());
    // This activation is held back until the program blocks, while the deactivation above is sent
    // at once. That is why the record ends up with WA_INACTIVE before WA_CLICKACTIVE.
    sim::whenIdle(sim::activate(WA_CLICKACTIVE));
    MSG msg{};
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    WaitMessage();  // returns although nothing was posted
    ASSERT_EQ(receivedMessages(), (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATE}));
    EXPECT_EQ(LOWORD(received()[0].wParam), WA_INACTIVE);
    EXPECT_EQ(LOWORD(received()[1].wParam), WA_CLICKACTIVE);
    EXPECT_TRUE(drain().empty());
}

TEST_F(InputTest, InputWithoutAWindowIsDropped) {
    // Removes the window that SetUp made, so neither input below has a receiver.
    sim::reset();
    sim::deliver(sim::keyDown('A'));
    sim::deliver(sim::mouseMove(1, 1));
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

// A host waits until input reached the layer by watching the count change:
// every entry point counts once, whether or not a window takes it (a host
// that waited for a dropped event would wait for ever).
TEST_F(InputTest, EveryEntryPointCountsOnceWithOrWithoutAWindow) {
    const sim::Input inputs[] = {
        sim::keyDown('A'),  sim::systemKeyDown(0x79), sim::mouseMove(3, 4),
        sim::buttonDown(1), sim::buttonUp(1),         sim::wheel(120),
        sim::activate(),    sim::deactivate(),        sim::closeRequest(),
    };
    for (const bool withWindow : {true, false}) {
        if (!withWindow) sim::reset();
        for (std::size_t i = 0; i < std::size(inputs); ++i) {
            const std::uint64_t before = platform::input::eventsTaken();
            sim::deliver(inputs[i]);
            EXPECT_EQ(platform::input::eventsTaken(), before + 1)
                << "input " << i << (withWindow ? " with" : " without") << " a window";
        }
        drain();
    }
}

TEST_F(InputTest, StartupInputArrivesWhenTheFirstWindowIsShown) {
    sim::reset();
    sim::atStartup(sim::keyDown('S'));
    HWND first = makeWindow();
    MSG msg{};
    // Creating the window is not enough to release the key; it has to be shown.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ShowWindow(first, SW_SHOWDEFAULT);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.hwnd, first);
}

}  // namespace
}  // namespace platform_test
