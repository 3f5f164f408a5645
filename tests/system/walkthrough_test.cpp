// One scripted run on two displays, followed through the call log from
// start-up over two frames to the end, stage by stage. The matched calls
// and the whole log are printed.
#include "tests/system/saver_run.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

// One expected entry of the call log. A row that leaves out the message gets 0 and so matches by
// name and device alone.
struct Stage {
    const char* what;
    const char* call;
    int device;        // -1: any
    UINT message = 0;  // dispatched or retrieved message; 0: any
};

// Name and device must both fit before the message is looked at.
bool matches(const sim::Call& call, const Stage& stage) {
    if (call.name != stage.call) return false;
    if (stage.device != -1 && call.device != stage.device) return false;
    if (stage.message == 0) return true;
    // A dispatched message and one fetched from the queue are logged in different fields, so
    // either may hold it. That lets the WM_DESTROY dispatch and the WM_QUIT retrieval share this
    // one test.
    return call.message == stage.message || call.retrieved == stage.message;
}

// Returns a position in the whole log, not one relative to from. Unlike findCall it does not clamp
// from, which must therefore be 0 or more.
int findStage(const Stage& stage, int from) {
    const std::vector<sim::Call>& log = sim::calls();
    for (int i = from; i < static_cast<int>(log.size()); ++i) {
        if (matches(log[i], stage)) return i;
    }
    return -1;
}

// The stages in the order they must happen; each is looked for after the one before.
const std::vector<Stage> stages = {
    {"1 run mode read, then the window: class registered", "RegisterClassA", -1},
    {"2 the popup window created", "CreateWindowExA", -1},
    {"2 and shown", "ShowWindow", -1},
    {"2 and updated", "UpdateWindow", -1},
    {"3 displays enumerated", "DirectDrawEnumerateExA", -1},
    {"3 device 0: DirectDraw object", "DirectDrawCreateEx", 0},
    {"3 device 0: exclusive full-screen", "SetCooperativeLevel", 0},
    {"3 device 0: 640 x 480 x 8", "SetDisplayMode", 0},
    {"3 device 0: primary surface", "CreateSurface", 0},
    {"3 device 0: work surface", "CreateSurface", 0},
    {"3 device 1: DirectDraw object", "DirectDrawCreateEx", 1},
    {"3 device 1: exclusive full-screen", "SetCooperativeLevel", 1},
    {"3 device 1: 640 x 480 x 8", "SetDisplayMode", 1},
    {"3 device 1: primary surface", "CreateSurface", 1},
    {"3 device 1: work surface", "CreateSurface", 1},
    {"3 the pending mouse move dropped", "PeekMessageA", -1, WM_MOUSEMOVE},
    {"4 image found", "FindResourceA", -1},
    {"4 loaded", "LoadResource", -1},
    {"4 locked", "LockResource", -1},
    {"4 device 0: palette made", "CreatePalette", 0},
    {"4 device 0: and attached", "SetPalette", 0},
    {"4 device 1: palette made", "CreatePalette", 1},
    {"4 device 1: and attached", "SetPalette", 1},
    {"5 main loop: queue looked at", "PeekMessageA", -1},
    {"frame 1: clock read for the light", "timeGetTime", -1},
    {"frame 1: clock read for the scroll", "timeGetTime", -1},
    {"frame 1: rendered into SharedFrame, copied to device 0", "Lock", 0},
    {"frame 1: ", "Unlock", 0},
    {"frame 1: and to device 1", "Lock", 1},
    {"frame 1: ", "Unlock", 1},
    {"frame 1: device 0's vertical blank", "WaitForVerticalBlank", 0},
    {"frame 1: device 0 presented", "Blt", 0},
    {"frame 1: device 1 presented", "Blt", 1},
    {"frame 2: clock read for the light", "timeGetTime", -1},
    {"frame 2: clock read for the scroll", "timeGetTime", -1},
    {"frame 2: uploaded", "Lock", 0},
    {"frame 2: uploaded", "Lock", 1},
    {"frame 2: paced", "WaitForVerticalBlank", 0},
    {"frame 2: presented", "Blt", 0},
    {"frame 2: presented", "Blt", 1},
    {"end: the key dispatched", "DispatchMessageA", -1, WM_KEYDOWN},
    {"end: exit request posted", "PostMessageA", -1, WM_DESTROY},
    {"end: WM_DESTROY dispatched", "DispatchMessageA", -1, WM_DESTROY},
    {"end: device 0 released", "Release", 0},
    {"end: device 1 released", "Release", 1},
    {"end: quit posted", "PostQuitMessage", -1},
    {"end: quit retrieved", "GetMessageA", -1, WM_QUIT},
};

// Each stage takes the earliest match after the previous one, and calls in between are passed
// over. The table therefore need not name every call, but a stage that happens too early is
// reported as missing. Rows with the same name, such as the two CreateSurface calls of a device,
// need separate log entries.
TEST(Walkthrough, StartUpFramesAndEndFollowTheirOrder) {
    saver_test::freshDesktop(2);
    sim::setTime(1000);
    // The clock moves on by 16 with each vertical-blank wait, so the wait counts as one that
    // blocks and the frame cycle runs without Sleep.
    sim::setAutoAdvance(16);
    // The key arrives during the second frame, so the run ends by itself after the two frames the
    // table describes.
    sim::onFrame(2, sim::keyDown('Q'));
    EXPECT_EQ(saver_test::runWinMain("/s"), 0);

    std::cout << "How the subsystems meet, as the call log shows it:\n";
    int position = 0;
    for (const Stage& stage : stages) {
        const int found = findStage(stage, position);
        // The test has to stop at a missing stage: going on with -1 would set position back to 0
        // and let later stages match calls from start-up.
        ASSERT_NE(found, -1) << "missing after position " << position << ": " << stage.what << " ("
                             << stage.call << ")\n"
                             << sim::formatCalls();
        std::cout << "  " << stage.what << "\n      " << sim::formatCall(sim::calls()[found])
                  << "\n";
        // Stepping past the match keeps one call from serving two stages, as with the paired
        // timeGetTime rows. After the last stage, position equals the log's size only if the
        // WM_QUIT retrieval is the final entry: found at size - 1, it gives size.
        position = found + 1;
    }
    // After the quit message nothing more happens.
    EXPECT_EQ(position, static_cast<int>(sim::calls().size()));
    std::cout << "\nThe whole log:\n" << sim::formatCalls() << std::flush;
}

}  // namespace
