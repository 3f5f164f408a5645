// The message queue and the window calls the saver relies on.
#include "test_window.h"

namespace platform_test {
namespace {

using MessagesTest = DesktopTest;

// GetMessageA returns 0 for WM_QUIT, which ends the loop with that message still in msg. Its
// wParam is therefore the 7 given to PostQuitMessage.
TEST_F(MessagesTest, PostedMessagesComeOutInOrderAndQuitComesLast) {
    HWND window = makeWindow();
    PostMessageA(window, WM_KEYDOWN, 1, 0);
    PostQuitMessage(7);  // posted before the others, still retrieved after them
    PostMessageA(window, WM_DESTROY, 2, 0);
    PostMessageA(nullptr, WM_CLOSE, 3, 0);  // a thread message

    MSG msg{};
    std::vector<UINT> order;
    while (GetMessageA(&msg, nullptr, 0, 0)) order.push_back(msg.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_DESTROY, WM_CLOSE}));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "WM_QUIT was removed";
}

// The wParam values 1, 2 and 3 tell the posted messages apart. Message 3 is taken first through
// the window filter, then 2 through the range alone, and 1 stays queued until the end because
// WM_KEYDOWN lies outside that range.
TEST_F(MessagesTest, PeekLeavesOrRemovesAndHonoursFilters) {
    HWND window = makeWindow("A");
    HWND other = makeWindow("B");
    PostMessageA(window, WM_KEYDOWN, 1, 0);
    PostMessageA(other, WM_MOUSEMOVE, 2, 0);
    PostMessageA(window, WM_MOUSEMOVE, 3, 0);
    PostQuitMessage(0);

    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 1u) << "PM_NOREMOVE took the message away";

    // A range skips what lies outside it; a window filter skips other windows.
    ASSERT_TRUE(PeekMessageA(&msg, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    // Nothing else in that range: WM_QUIT passes every range, but only then.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    // WM_QUIT belongs to no window, so a window filter keeps it back.
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));

    // The peeks that found WM_QUIT used PM_NOREMOVE, so it is still pending here. It waits behind
    // the key message and then makes the second call return FALSE.
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
}

// WaitMessage goes by what has been looked at, not by what is queued. The WM_PAINT message stays
// in the queue throughout, yet after the peek it no longer keeps the second wait from blocking.
TEST_F(MessagesTest, WaitMessageWaitsForAMessageNewerThanTheLastLook) {
    HWND window = makeWindow();
    ShowWindow(window, SW_SHOWDEFAULT);  // the window that gets input
    PostMessageA(window, WM_PAINT, 0, 0);
    // Nothing is scripted, so a block here would abort the test.
    EXPECT_TRUE(WaitMessage()) << "an unseen message is there";
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // now it has been seen
    sim::whenIdle(sim::keyDown('A'));
    WaitMessage();  // must block: only the scripted key wakes it
    std::vector<UINT> order;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) order.push_back(msg.message);
    // WM_PAINT comes first because neither the peek nor the waits removed it. The key behind it
    // shows that the second wait did reach the idle script.
    EXPECT_EQ(order, (std::vector<UINT>{WM_PAINT, WM_KEYDOWN}));
}

// A death test runs its statement in a separate process, so the abort ends that process and the
// test goes on. The text is matched against what it wrote to standard error.
TEST_F(MessagesTest, BlockingWithNothingScriptedFailsLoudly) {
    EXPECT_DEATH(
        {
            MSG msg{};
            GetMessageA(&msg, nullptr, 0, 0);
        },
        "nothing more is scripted");
    EXPECT_DEATH(WaitMessage(), "would block forever");
}

TEST_F(MessagesTest, ShowActivatesDestroySendsDestroyAndDispatchReachesTheProcedure) {
    HWND window = makeWindow();
    // ShowWindow returns whether the window was visible before, which is FALSE for a new one, and
    // not whether the call succeeded.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWDEFAULT));
    // Sends WM_PAINT straight to the procedure, so it is recorded although no message loop runs
    // here.
    UpdateWindow(window);
    EXPECT_EQ(receivedMessages(), (std::vector<UINT>{WM_ACTIVATE, WM_PAINT}));
    EXPECT_EQ(LOWORD(received()[0].wParam), WA_ACTIVE);
    EXPECT_EQ(sim::activeWindow(), window);

    received().clear();
    PostMessageA(window, WM_KEYDOWN, 'Q', 0);
    MSG msg{};
    GetMessageA(&msg, nullptr, 0, 0);
    EXPECT_TRUE(received().empty()) << "retrieval alone delivers nothing";
    DispatchMessageA(&msg);
    ASSERT_EQ(receivedMessages(), (std::vector<UINT>{WM_KEYDOWN}));
    EXPECT_EQ(received()[0].wParam, static_cast<WPARAM>('Q'));

    // WM_CLOSE's default handling destroys the window, which hears WM_DESTROY.
    received().clear();
    PostMessageA(window, WM_CLOSE, 0, 0);
    GetMessageA(&msg, nullptr, 0, 0);
    DispatchMessageA(&msg);
    // The procedure records a message before passing it on for default handling, so WM_CLOSE
    // stands ahead of the messages its own handling causes. The window loses its activation before
    // it is destroyed.
    EXPECT_EQ(receivedMessages(), (std::vector<UINT>{WM_CLOSE, WM_ACTIVATE, WM_DESTROY}));
    EXPECT_FALSE(PostMessageA(window, WM_KEYDOWN, 0, 0)) << "the handle is dead";
    EXPECT_EQ(sim::liveObjects().windows, 0);
}

// Activation needs both the desktop setting and a command that activates. The last case turns the
// setting off and keeps a command that activates in the first case.
TEST_F(MessagesTest, ShowWindowActivatesOnlyWhenTheDesktopAndTheCommandSaySo) {
    struct Case {
        bool desktopActivates;
        int command;
        bool activated;
    };
    for (const Case& c : {Case{true, SW_SHOWDEFAULT, true}, Case{true, SW_SHOWNORMAL, true},
                          Case{true, 4 /* SW_SHOWNOACTIVATE */, false}, Case{true, SW_HIDE, false},
                          Case{false, SW_SHOWDEFAULT, false}}) {
        // Each case needs a desktop without the previous window. The record belongs to the test
        // code and not to the simulator, so it is cleared separately.
        sim::reset();
        received().clear();
        sim::setShowWindowActivates(c.desktopActivates);
        ShowWindow(makeWindow(), c.command);
        // Creating a window records nothing, so a non-empty record can stand for activation.
        EXPECT_EQ(!received().empty(), c.activated) << "command " << c.command;
    }
}

// Each injected failure is used up by one call: the first creation fails and the next one, for
// another class, succeeds.
TEST_F(MessagesTest, FailingClassOrWindowCreationIsInjectable) {
    sim::failCall("CreateWindowExA", -1, DDERR_GENERIC);
    EXPECT_EQ(makeWindow(), nullptr);
    EXPECT_NE(makeWindow("Other"), nullptr);
    sim::failCall("RegisterClassA", -1, DDERR_GENERIC);
    // makeWindow does not look at the result of RegisterClassA, so a failed registration shows
    // itself through CreateWindowExA, which finds no class of that name.
    EXPECT_EQ(makeWindow("Unregistered"), nullptr) << "no class, no window";
    // The one live window is "Other"; neither failed attempt left anything behind.
    EXPECT_EQ(sim::liveObjects().windows, 1);
}

TEST_F(MessagesTest, ScreenSizeIsThePrimaryDisplaysCurrentMode) {
    // The first size in the list is the primary display, so 800 by 600 must not show up in the
    // metrics.
    sim::reset({{1280, 1024}, {800, 600}});
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
}

}  // namespace
}  // namespace platform_test
