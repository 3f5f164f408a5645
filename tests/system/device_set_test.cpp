// Building the device set: enumeration, the set-up calls per display, and
// the failure report that releases everything and ends start-up.
#include "display/device_set.h"

#include "shell/saver_window.h"
#include "tests/system/saver_run.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The cooperative levels the saver asks for: the first device takes the
// window, each further one makes its own device window.
constexpr DWORD firstDeviceLevel = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE;
constexpr DWORD laterDeviceLevel =
    DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_SETFOCUSWINDOW | DDSCL_CREATEDEVICEWINDOW;

using saver_test::callsOf;
using saver_test::findCall;
using saver_test::freshDesktop;
using saver_test::runWinMain;

// The set-up steps of one device, in order, and the text each failure shows.
struct SetUpStep {
    const char* name;
    const char* call;
    int nth;  // which call of that name on the device
    const char* text;
};

const SetUpStep setUpSteps[] = {
    {"DirectDrawCreateEx", "DirectDrawCreateEx", 1, "DirectDrawCreateEx FAILED"},
    {"SetCooperativeLevel", "SetCooperativeLevel", 1, "SetCooperativeLevel FAILED"},
    {"SetDisplayMode", "SetDisplayMode", 1, "SetDisplayMode FAILED"},
    {"PrimarySurface", "CreateSurface", 1, "CreateSurface FAILED"},
    {"WorkSurface", "CreateSurface", 2, "CreateSurface FAILED"},
};

struct FailureCase {
    int devices;
    int failingDevice;
    int step;  // index into setUpSteps
};

std::vector<FailureCase> failureCases() {
    std::vector<FailureCase> cases;
    for (int devices = 1; devices <= 3; ++devices) {
        for (int device = 0; device < devices; ++device) {
            for (int step = 0; step < 5; ++step) cases.push_back({devices, device, step});
        }
    }
    return cases;
}

using Released = std::pair<sim::ObjectKind, int>;

// Every device before the failing one is complete; the failing one has
// what its earlier steps made. Each goes back primary, work, DirectDraw.
std::vector<Released> expectedReleases(const FailureCase& c) {
    std::vector<Released> order;
    for (int device = 0; device < c.failingDevice; ++device) {
        order.push_back({sim::ObjectKind::primarySurface, device});
        order.push_back({sim::ObjectKind::workSurface, device});
        order.push_back({sim::ObjectKind::directDraw, device});
    }
    if (c.step == 4) order.push_back({sim::ObjectKind::primarySurface, c.failingDevice});
    if (c.step >= 1) order.push_back({sim::ObjectKind::directDraw, c.failingDevice});
    return order;
}

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << "N = " << c.devices << ", device " << c.failingDevice << ", "
         << setUpSteps[c.step].name;
}

class SetUpFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SetUpFailure, IsReportedOnceAndReleasesEverything) {
    const FailureCase& c = GetParam();
    const SetUpStep& step = setUpSteps[c.step];
    freshDesktop(c.devices);
    sim::failCall(step.call, c.failingDevice, DDERR_GENERIC, step.nth);
    EXPECT_EQ(runWinMain(), 0);

    ASSERT_EQ(sim::messageBoxes().size(), 1u);
    const sim::MessageBoxShown& box = sim::messageBoxes()[0];
    EXPECT_EQ(box.text, step.text);
    EXPECT_EQ(box.caption, "Marevo 1.1");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
    ASSERT_FALSE(sim::windows().empty());
    EXPECT_EQ(box.owner, sim::windows()[0].handle);
    EXPECT_TRUE(sim::windows()[0].destroyed);

    std::vector<Released> released;
    for (const sim::Call& call : callsOf({"Release"}))
        released.push_back({call.object, call.device});
    EXPECT_EQ(released, expectedReleases(c)) << sim::formatCalls();
    EXPECT_TRUE(sim::problems().empty()) << sim::formatCalls();
    EXPECT_TRUE(sim::nothingLeaked());

    // Released before the box, the window destroyed after it; later
    // devices never touched; nothing of the effect started.
    const int box_ = findCall("MessageBoxA");
    EXPECT_EQ(findCall("Release", -1, box_), -1);
    EXPECT_GT(findCall("DestroyWindow", -1, box_), box_);
    for (int device = c.failingDevice + 1; device < c.devices; ++device) {
        EXPECT_EQ(findCall("DirectDrawCreateEx", device), -1) << "device " << device;
    }
    EXPECT_EQ(sim::countCalls("CreatePalette"), 0);
    EXPECT_EQ(sim::countCalls("FindResourceA"), 0);
    EXPECT_EQ(sim::verticalBlankCount(), 0);
    EXPECT_EQ(sim::countCalls("PostQuitMessage"), 1);
    for (int display = 0; display < c.devices; ++display) {
        EXPECT_EQ(sim::display(display).mode.bitsPerPixel, 32u) << "display " << display;
        EXPECT_FALSE(sim::display(display).exclusive) << "display " << display;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStepOnEveryDevice, SetUpFailure, ::testing::ValuesIn(failureCases()),
                         [](const auto& info) {
                             // Appended piece by piece: GCC 12 warns falsely (-Wrestrict)
                             // on "N" + std::to_string(...) at -O3.
                             std::string name(1, 'N');
                             name += std::to_string(info.param.devices);
                             name += "_Device";
                             name += std::to_string(info.param.failingDevice);
                             name += "_";
                             name += setUpSteps[info.param.step].name;
                             return name;
                         });

// A successful set-up: every display in 640 x 480 x 8 with device 0's own
// cooperative flags, both surfaces described as they must be, the stray
// mouse move dropped last.
TEST(DeviceSet, ThreeDisplaysAreSetUpInEnumerationOrder) {
    freshDesktop({{1280, 1024}, {1024, 768}, {800, 600}});
    sim::onFrame(1, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    ASSERT_EQ(deviceGuids.size(), 3u);
    const HWND window = sim::windows().at(0).handle;
    const DWORD levels[] = {firstDeviceLevel, laterDeviceLevel, laterDeviceLevel};
    for (int device = 0; device < 3; ++device) {
        SCOPED_TRACE("device " + std::to_string(device));
        const std::vector<sim::Call> steps = callsOf(
            {"DirectDrawCreateEx", "SetCooperativeLevel", "SetDisplayMode", "CreateSurface"},
            device);
        ASSERT_EQ(steps.size(), 5u) << sim::formatCalls();
        EXPECT_EQ(steps[0].name, "DirectDrawCreateEx");
        EXPECT_EQ(steps[1].name, "SetCooperativeLevel");
        EXPECT_EQ(steps[1].window, window);
        EXPECT_EQ(steps[1].flags, levels[device]);
        EXPECT_EQ(steps[2].name, "SetDisplayMode");
        EXPECT_EQ(steps[2].width, 640u);
        EXPECT_EQ(steps[2].height, 480u);
        EXPECT_EQ(steps[2].bitsPerPixel, 8u);
        EXPECT_EQ(steps[2].refreshRate, 0u);
        EXPECT_EQ(steps[2].flags, 0u);
        EXPECT_EQ(steps[3].object, sim::ObjectKind::primarySurface);
        EXPECT_EQ(steps[3].flags, static_cast<DWORD>(DDSD_CAPS));
        EXPECT_EQ(steps[3].caps, static_cast<DWORD>(DDSCAPS_PRIMARYSURFACE));
        EXPECT_EQ(steps[4].object, sim::ObjectKind::workSurface);
        EXPECT_EQ(steps[4].flags, static_cast<DWORD>(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH));
        EXPECT_EQ(steps[4].caps, static_cast<DWORD>(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY));
        EXPECT_EQ(steps[4].width, 640u);
        EXPECT_EQ(steps[4].height, 480u);
        EXPECT_GT(sim::display(device).presents, 0);
    }
    // Devices are built one after the other, and the discarding peek follows the last.
    EXPECT_LT(findCall("CreateSurface", 0), findCall("DirectDrawCreateEx", 1));
    EXPECT_LT(findCall("CreateSurface", 1), findCall("DirectDrawCreateEx", 2));
    const int lastSurface = saver_test::findLastCall("CreateSurface");
    const int discard = findCall("PeekMessageA", -1, lastSurface);
    ASSERT_NE(discard, -1);
    EXPECT_EQ(sim::calls()[discard].message, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(sim::calls()[discard].flags, static_cast<DWORD>(PM_REMOVE));
    EXPECT_LT(discard, findCall("CreatePalette"));
    EXPECT_TRUE(sim::nothingLeaked());
}

// The saver's window covers the primary screen as it was before the mode
// change, never shows itself in any other way, and is shown as asked.
TEST(DeviceSet, WindowIsThePopupOverThePrimaryScreen) {
    freshDesktop({{1280, 1024}, {1024, 768}});
    sim::onFrame(1, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain("/s", SW_SHOWNORMAL), 0);

    const platform::WindowInfo window = sim::windows().at(0);
    EXPECT_EQ(window.className, "Marevo 1.1");
    EXPECT_EQ(window.title, "Marevo 1.1");
    EXPECT_EQ(window.style, static_cast<DWORD>(WS_POPUP));
    const std::vector<sim::Call> created = callsOf({"CreateWindowExA"});
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].rect, (RECT{0, 0, 1280, 1024}));
    EXPECT_FALSE(window.deviceWindow);
    const std::vector<sim::Call> shows = callsOf({"ShowWindow"});
    ASSERT_FALSE(shows.empty());
    EXPECT_EQ(shows[0].window, window.handle);
    EXPECT_EQ(shows[0].flags, static_cast<DWORD>(SW_SHOWNORMAL));
    EXPECT_LT(findCall("ShowWindow"), findCall("UpdateWindow"));
    EXPECT_LT(findCall("UpdateWindow"), findCall("DirectDrawEnumerateExA"));
}

TEST(DeviceSet, WindowThatCannotBeCreatedEndsQuietly) {
    const char* failing[] = {"CreateWindowExA", "RegisterClassA"};
    for (const char* call : failing) {
        SCOPED_TRACE(call);
        freshDesktop(1);
        sim::failCall(call, -1, DDERR_GENERIC);
        EXPECT_EQ(runWinMain(), 0);
        EXPECT_TRUE(sim::messageBoxes().empty());
        EXPECT_EQ(sim::countCalls("ShowWindow"), 0);
        EXPECT_EQ(sim::countCalls("DirectDrawEnumerateExA"), 0);
        EXPECT_EQ(sim::countCalls("SetDisplayMode"), 0);
    }
}

// A platform that reports only the primary display driver, without a
// GUID: the saver drives that entry as device 0 and runs as usual.
TEST(DeviceSet, PrimaryDriverEntryServesWhenNoDisplayHasAGuid) {
    freshDesktop(1);
    sim::setEnumerationReportsGuids(false);
    sim::onFrame(2, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    ASSERT_EQ(deviceCount(), 1u);
    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_EQ(sim::countCalls("DirectDrawCreateEx"), 1);
    EXPECT_EQ(sim::verticalBlankCount(), 2);
    EXPECT_GT(sim::display(0).presents, 0);
    EXPECT_TRUE(sim::nothingLeaked());
}

// Entries that repeat a GUID name a display already enumerated (Wine
// reports every monitor of an adapter under the adapter's GUID): the first
// entry is the device, later ones add nothing, so no display gets a second
// exclusive DirectDraw object.
struct RepeatedGuidCase {
    const char* name;
    std::vector<int> guidOwners;  // whose GUID the entry of display k carries
    std::vector<int> driven;      // the displays of devices 0, 1, ...
};

void PrintTo(const RepeatedGuidCase& c, std::ostream* out) { *out << c.name; }

class RepeatedGuid : public ::testing::TestWithParam<RepeatedGuidCase> {};

TEST_P(RepeatedGuid, NamesTheDisplayOfItsFirstEntry) {
    const RepeatedGuidCase& c = GetParam();
    freshDesktop(static_cast<int>(c.guidOwners.size()));
    sim::setEnumeratedGuids(c.guidOwners);
    sim::onFrame(2, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);

    EXPECT_TRUE(sim::messageBoxes().empty()) << sim::messageBoxes().at(0).text;
    ASSERT_EQ(deviceCount(), c.driven.size());
    std::vector<int> created;
    for (const sim::Call& call : callsOf({"DirectDrawCreateEx"})) created.push_back(call.device);
    EXPECT_EQ(created, c.driven);
    for (int display : c.driven)
        EXPECT_GT(sim::display(display).presents, 0) << "display " << display;
    EXPECT_EQ(sim::verticalBlankCount(), 2);
    EXPECT_TRUE(sim::nothingLeaked());
}

INSTANTIATE_TEST_SUITE_P(
    Enumerations, RepeatedGuid,
    ::testing::Values(RepeatedGuidCase{"TwoMonitorsOneGuid", {0, 0}, {0}},
                      RepeatedGuidCase{"ThreeMonitorsOneGuid", {0, 0, 0}, {0}},
                      RepeatedGuidCase{"RepeatAfterAnother", {0, 1, 0}, {0, 1}},
                      RepeatedGuidCase{"FirstEntryOfTheSecondGuid", {0, 1, 1}, {0, 1}}),
    [](const ::testing::TestParamInfo<RepeatedGuidCase>& info) {
        return std::string(info.param.name);
    });

TEST(DeviceSet, ReleasedInOrderOnceAndNeverAgain) {
    freshDesktop(2);
    sim::onFrame(1, sim::keyDown('Q'));
    EXPECT_EQ(runWinMain(), 0);
    std::vector<Released> released;
    for (const sim::Call& call : callsOf({"Release"}))
        released.push_back({call.object, call.device});
    const std::vector<Released> order = {
        {sim::ObjectKind::primarySurface, 0}, {sim::ObjectKind::workSurface, 0},
        {sim::ObjectKind::palette, 0},        {sim::ObjectKind::directDraw, 0},
        {sim::ObjectKind::primarySurface, 1}, {sim::ObjectKind::workSurface, 1},
        {sim::ObjectKind::palette, 1},        {sim::ObjectKind::directDraw, 1}};
    EXPECT_EQ(released, order);

    const int releases = sim::countCalls("Release");
    releaseDevices();
    EXPECT_EQ(sim::countCalls("Release"), releases);
    for (std::size_t i = 0; i < deviceCount(); ++i) {
        EXPECT_EQ(directDraws[i], nullptr);
        EXPECT_EQ(primarySurfaces[i], nullptr);
        EXPECT_EQ(workSurfaces[i], nullptr);
        EXPECT_EQ(palettes[i], nullptr);
    }
    EXPECT_EQ(deviceGuids.size(), 2u);  // the identities remain
}

}  // namespace
