// DirectDraw as the saver uses it: enumeration, objects per display,
// exclusive mode and display modes, surfaces, blits, palettes and release.
#include "test_window.h"

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform_test {
namespace {

// The cooperative levels the saver asks for: the first device takes the
// window, each further one makes its own device window.
constexpr DWORD firstDeviceLevel = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE;
// Passes the same window as focus window and asks for a separate device window in one call. The
// window may not be null even so, which the test of the exclusive mode rules checks with this
// level.
constexpr DWORD laterDeviceLevel =
    DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_SETFOCUSWINDOW | DDSCL_CREATEDEVICEWINDOW;

// One call of the enumeration callback, copied by value so that it outlives the callback. Without
// a GUID the field is all zero and hasGuid alone tells the two cases apart.
struct Enumerated {
    bool hasGuid;
    GUID guid;
    HMONITOR monitor;
};

// Collects the entries in the order they are reported. The callback has to be a plain function
// pointer, so the lambda captures nothing and gets its state through the opaque pointer.
std::vector<Enumerated> enumerateAll(DWORD flags, int stopAfter = 1000) {
    struct Context {
        std::vector<Enumerated> entries;
        int stopAfter;
    } context{{}, stopAfter};
    DirectDrawEnumerateExA(
        [](GUID* guid, LPSTR, LPSTR, LPVOID opaque, HMONITOR monitor) -> BOOL {
            auto* context = static_cast<Context*>(opaque);
            context->entries.push_back(Enumerated{guid != nullptr, guid ? *guid : GUID{}, monitor});
            // The entry is stored before the limit is tested, so the one that stops the
            // enumeration is still returned: with stopAfter 2 the second call finds two entries
            // and cancels.
            return static_cast<int>(context->entries.size()) >= context->stopAfter
                       ? DDENUMRET_CANCEL
                       : DDENUMRET_OK;
        },
        &context, flags);
    return context.entries;
}

// Comparing bytes is enough because a GUID has no padding: 4 + 2 + 2 + 8 bytes.
bool sameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// Gives no width or height, as the primary takes its size from the display mode. dwSize has to be
// filled in, since CreateSurface refuses a description of another size.
DDSURFACEDESC2 primaryDescription() {
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS;
    description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    return description;
}

// An offscreen surface has no mode to take its size from, so both size flags must be set beside
// the values. No pixel format is named; the helpers below treat the memory as one byte per pixel.
DDSURFACEDESC2 workDescription(DWORD width = 640, DWORD height = 480) {
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    description.dwWidth = width;
    description.dwHeight = height;
    description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    return description;
}

// A test pattern: each seed gives every pixel its own index.
BYTE pattern(int x, int y, int seed) { return static_cast<BYTE>(x * 3 + y * seed); }

// What a pixel should hold: the pattern of a seed at a place of the source
// (-1: never written, zero).
struct Pixel {
    int seed;
    // The place the byte was copied from, which is not the place looked at once a blit has moved
    // it. After a copy from 0,0 to 100,96 the pixel at 110,100 is expected to be the pattern at
    // 10,4.
    int x;
    int y;
};
using Seeds = std::function<Pixel(int x, int y)>;

// Right and bottom are exclusive, as usual for a RECT: {2, 2, 638, 478} covers 636 x 476 pixels
// and leaves a border of two.
bool contains(const RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// The seed inside `rect`, `outside` beyond it; each pixel from its own place.
Seeds seeded(int inside, RECT rect = {0, 0, 640, 480}, int outside = -1) {
    // Captures by value because the returned function outlives the parameters.
    return [=](int x, int y) { return Pixel{contains(rect, x, y) ? inside : outside, x, y}; };
}

// Overwrites the whole 640 x 480 picture with a seed's pattern. Rows are lPitch bytes apart, so on
// a padded surface the bytes after column 639 stay as they were. A failed Lock ends this helper
// but not the calling test.
void fill(IDirectDrawSurface7* surface, int seed) {
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    ASSERT_EQ(surface->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DD_OK);
    auto* pixels = static_cast<BYTE*>(description.lpSurface);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pixels[y * description.lPitch + x] = pattern(x, y, seed);
    // Must come before the next Lock, Blt or check of the same surface: a second Lock while one is
    // held gives DDERR_SURFACEBUSY.
    surface->Unlock(nullptr);
}

// The first pixel of the surface, seen through a Lock, that differs from
// what is expected; "" when none does.
std::string mismatch(IDirectDrawSurface7* surface, const Seeds& expected) {
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    // Nothing was locked, so there is nothing to unlock; the text differs from "" and so fails the
    // caller's comparison.
    if (surface->Lock(nullptr, &description, DDLOCK_WAIT, nullptr) != DD_OK) return "no lock";
    const auto* pixels = static_cast<const BYTE*>(description.lpSurface);
    std::string found;
    // Both loops end through their conditions instead of returning from the middle, so the Unlock
    // below is reached after a difference too.
    for (int y = 0; y < 480 && found.empty(); ++y)
        for (int x = 0; x < 640 && found.empty(); ++x) {
            const Pixel pixel = expected(x, y);
            // A negative seed stands for a byte nobody wrote. It has to be sorted out before
            // pattern is called, which would turn -1 into an ordinary index.
            const BYTE wanted = pixel.seed < 0 ? 0 : pattern(pixel.x, pixel.y, pixel.seed);
            if (pixels[y * description.lPitch + x] != wanted)
                found = "at " + std::to_string(x) + "," + std::to_string(y);
        }
    surface->Unlock(nullptr);
    return found;
}

// Gives each test two displays and a shown window. Tests go through create or fullScreen and hand
// back what they got, either with release or by hand where the order of the releases is the point.
class DirectDrawTest : public DesktopTest {
protected:
    // The displays are set up before the window, because makeWindow gives null on a host that has
    // none.
    void SetUp() override {
        DesktopTest::SetUp();
        sim::reset(2);
        window = makeWindow();
        ShowWindow(window, SW_SHOWDEFAULT);
    }

    // Entry 0 is the primary driver, which carries no GUID, so display n is entry n + 1: display 1
    // is read from entry 2. A display that does not exist makes at() throw and fails the test.
    GUID guidOf(int display) {
        std::vector<Enumerated> entries = enumerateAll(DDENUM_ATTACHEDSECONDARYDEVICES);
        return entries.at(1 + display).guid;
    }

    // The caller owns the reference returned. A failed creation is reported but does not stop the
    // test, and the result is then null.
    IDirectDraw7* create(int display) {
        GUID guid = guidOf(display);
        void* object = nullptr;
        EXPECT_EQ(DirectDrawCreateEx(&guid, &object, IID_IDirectDraw7, nullptr), DD_OK);
        return static_cast<IDirectDraw7*>(object);
    }

    // A display set up as the saver does: exclusive, 640 x 480 x 8, a
    // primary surface and a work surface.
    struct Device {
        // Plain pointers without a destructor: each test decides when its references go, and
        // several check what happens between two releases.
        IDirectDraw7* directDraw = nullptr;
        IDirectDrawSurface7* primary = nullptr;
        IDirectDrawSurface7* work = nullptr;
    };
    // The order matters. Without the exclusive level SetDisplayMode gives DDERR_NOEXCLUSIVEMODE,
    // and without any level CreateSurface gives DDERR_NOCOOPERATIVELEVELSET. The surfaces come
    // last so that they are made in the 8-bit mode.
    Device fullScreen(int display) {
        Device device;
        device.directDraw = create(display);
        const DWORD flags = display == 0 ? firstDeviceLevel : laterDeviceLevel;
        EXPECT_EQ(device.directDraw->SetCooperativeLevel(window, flags), DD_OK);
        EXPECT_EQ(device.directDraw->SetDisplayMode(640, 480, 8, 0, 0), DD_OK);
        DDSURFACEDESC2 primary = primaryDescription();
        EXPECT_EQ(device.directDraw->CreateSurface(&primary, &device.primary, nullptr), DD_OK);
        DDSURFACEDESC2 work = workDescription();
        EXPECT_EQ(device.directDraw->CreateSurface(&work, &device.work, nullptr), DD_OK);
        return device;
    }

    // Surfaces go before their owner. The other way round the owner would take them along, and
    // their own releases would then be recorded as problems.
    void release(Device& device) {
        device.primary->Release();
        device.work->Release();
        device.directDraw->Release();
    }

    // Belongs to the host as last reset, so a test that resets the host and still needs a window
    // makes a new one.
    HWND window = nullptr;
};

TEST_F(DirectDrawTest, EnumerationReportsThePrimaryDriverThenEveryDisplay) {
    // Replaces the two displays of SetUp; the four entries expected are the primary driver and
    // three displays.
    sim::reset(3);
    std::vector<Enumerated> entries = enumerateAll(DDENUM_ATTACHEDSECONDARYDEVICES);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_FALSE(entries[0].hasGuid);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(entries[i].hasGuid);
        EXPECT_NE(entries[i].monitor, nullptr);
        // Compares with the displays already seen, which covers the pairs 1-2, 1-3 and 2-3. Entry
        // 0 is left out because it has no GUID.
        for (int j = 1; j < i; ++j) EXPECT_FALSE(sameGuid(entries[i].guid, entries[j].guid));
    }
    EXPECT_EQ(enumerateAll(0).size(), 1u) << "without the flag only the primary driver";
    EXPECT_EQ(enumerateAll(DDENUM_ATTACHEDSECONDARYDEVICES, 2).size(), 2u)
        << "DDENUMRET_CANCEL stops";
    // With GUIDs withheld the flag brings no display entries any more: one entry where there were
    // four.
    sim::setEnumerationReportsGuids(false);
    EXPECT_EQ(enumerateAll(DDENUM_ATTACHEDSECONDARYDEVICES).size(), 1u);
}

TEST_F(DirectDrawTest, CreationNeedsAKnownGuidAndTheRightInterface) {
    void* object = nullptr;
    GUID unknown{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(DirectDrawCreateEx(&unknown, &object, IID_IDirectDraw7, nullptr),
              DDERR_INVALIDDIRECTDRAWGUID);
    GUID guid = guidOf(1);
    // The GUID of the display is good here and the interface id is not, so the failure can come
    // from the interface alone.
    EXPECT_NE(DirectDrawCreateEx(&guid, &object, unknown, nullptr), DD_OK);
    // Still null after both refusals, so a caller cannot mistake a failed creation for an object.
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
    EXPECT_EQ(sim::calls().back().device, 0) << "a null GUID is the primary display";
    static_cast<IDirectDraw7*>(object)->Release();
    IDirectDraw7* second = create(1);
    // create enumerates first to find the GUID, so the creation is the latest call on record and
    // its device tells which display was chosen.
    EXPECT_EQ(sim::calls().back().device, 1);
    second->Release();
    EXPECT_TRUE(sim::nothingLeaked());
}

// A host with no display is a machine without a desktop: the saver's first
// calls all fail quietly instead of reaching for display 0.
TEST_F(DirectDrawTest, WithoutADesktopNothingCanBeCreated) {
    // Takes away the displays SetUp made. The fixture's window is not used from here on.
    sim::reset(0);
    EXPECT_EQ(makeWindow(), nullptr);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 0);
    EXPECT_TRUE(enumerateAll(DDENUM_ATTACHEDSECONDARYDEVICES).empty());
    void* object = nullptr;
    EXPECT_NE(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
    EXPECT_EQ(object, nullptr);
    EXPECT_TRUE(sim::nothingLeaked());
    EXPECT_TRUE(sim::problems().empty());
}

// Two objects on one display compete for it: the level is refused to the second while the first
// holds it, and is free as soon as the first is released.
TEST_F(DirectDrawTest, ExclusiveModeRulesAndDeviceWindows) {
    IDirectDraw7* first = create(1);
    IDirectDraw7* second = create(1);
    EXPECT_EQ(first->SetDisplayMode(640, 480, 8, 0, 0), DDERR_NOEXCLUSIVEMODE);
    // Full screen is refused without the exclusive flag.
    EXPECT_EQ(first->SetCooperativeLevel(window, DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
    EXPECT_EQ(first->SetCooperativeLevel(nullptr, laterDeviceLevel), DDERR_INVALIDPARAMS);
    EXPECT_EQ(first->SetCooperativeLevel(window, laterDeviceLevel), DD_OK);
    EXPECT_EQ(second->SetCooperativeLevel(window, firstDeviceLevel), DDERR_EXCLUSIVEMODEALREADYSET);
    EXPECT_TRUE(sim::display(1).exclusive);
    // Counts by adding up booleans. Destroyed windows can still be listed, so they are filtered
    // out; otherwise the count after the release could not fall to 0.
    auto deviceWindows = [] {
        int count = 0;
        for (const platform::WindowInfo& info : sim::windows())
            count += info.deviceWindow && !info.destroyed && info.display == 1;
        return count;
    };
    EXPECT_EQ(deviceWindows(), 1) << "DDSCL_CREATEDEVICEWINDOW makes one";
    first->Release();
    EXPECT_EQ(deviceWindows(), 0);
    EXPECT_FALSE(sim::display(1).exclusive);
    EXPECT_EQ(second->SetCooperativeLevel(window, firstDeviceLevel), DD_OK) << "free again";
    second->Release();
}

TEST_F(DirectDrawTest, TheModeChangesAndComesBackWhenTheExclusiveObjectIsReleased) {
    Device device = fullScreen(1);
    EXPECT_EQ(sim::display(1).mode.width, 640u);
    EXPECT_EQ(sim::display(1).mode.bitsPerPixel, 8u);
    EXPECT_EQ(sim::display(0).mode.width, 1024u) << "other displays keep theirs";
    // Released by hand instead of through release, so that the mode can be checked between the
    // surfaces going and the object going.
    device.primary->Release();
    device.work->Release();
    EXPECT_EQ(sim::display(1).mode.width, 640u) << "surfaces do not hold the mode";
    device.directDraw->Release();
    EXPECT_EQ(sim::display(1).mode.width, 1024u);
    EXPECT_EQ(sim::display(1).mode.height, 768u);
    EXPECT_EQ(sim::display(1).mode.bitsPerPixel, 32u);
    EXPECT_TRUE(sim::nothingLeaked());
}

TEST_F(DirectDrawTest, AModeChangeOnThePrimaryLeavesOneMouseMovePending) {
    Device first = fullScreen(0);
    Device second = fullScreen(1);  // not the primary display: no pointer report
    MSG msg{};
    // The filter lets nothing but mouse moves through, so other messages from the setup do not
    // matter. The first call takes the pending move out and the second shows that there was just
    // one.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    release(first);  // giving the display back reports nothing
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    release(second);

    // Starts again with a fresh host, because the switch has to be set before the mode change it
    // affects. The window is made anew for it.
    sim::reset(1);
    sim::setModeChangeLeavesMouseMove(false);
    window = makeWindow();
    ShowWindow(window, SW_SHOWDEFAULT);
    Device quiet = fullScreen(0);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
    release(quiet);
}

TEST_F(DirectDrawTest, SurfaceCreationChecksItsDescription) {
    IDirectDraw7* directDraw = create(0);
    IDirectDrawSurface7* surface = nullptr;
    DDSURFACEDESC2 primary = primaryDescription();
    // The same description succeeds further down once the level is set, so this refusal is due to
    // the missing level and not to the description.
    EXPECT_EQ(directDraw->CreateSurface(&primary, &surface, nullptr), DDERR_NOCOOPERATIVELEVELSET);
    ASSERT_EQ(directDraw->SetCooperativeLevel(window, firstDeviceLevel), DD_OK);

    DDSURFACEDESC2 wrongSize = primaryDescription();
    wrongSize.dwSize = 100;
    EXPECT_EQ(directDraw->CreateSurface(&wrongSize, &surface, nullptr), DDERR_INVALIDPARAMS);
    DDSURFACEDESC2 noSize = workDescription();
    // The width and height values stay filled in; without their flags they do not count.
    noSize.dwFlags = DDSD_CAPS;
    EXPECT_EQ(directDraw->CreateSurface(&noSize, &surface, nullptr), DDERR_INVALIDPARAMS);

    ASSERT_EQ(directDraw->CreateSurface(&primary, &surface, nullptr), DD_OK);
    IDirectDrawSurface7* another = nullptr;
    // The limit is per DirectDraw object: a later test gives a second object its own primary on
    // the same display.
    EXPECT_EQ(directDraw->CreateSurface(&primary, &another, nullptr),
              DDERR_PRIMARYSURFACEALREADYEXISTS);
    surface->Release();
    directDraw->Release();
    EXPECT_TRUE(sim::nothingLeaked());
}

TEST_F(DirectDrawTest, LockGivesTheSurfaceMemoryAndItsPitch) {
    // No value leaves the rows tightly packed at 640 bytes; 704 adds 64 bytes of padding to each
    // row. The pitch is set before the device because it applies when the work surface is created.
    for (std::optional<LONG> pitch : {std::optional<LONG>{}, std::optional<LONG>{704}}) {
        sim::setWorkSurfacePitch(pitch);
        Device device = fullScreen(0);
        DDSURFACEDESC2 description{};
        description.dwSize = sizeof description;
        ASSERT_EQ(device.work->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_EQ(description.lPitch, pitch.value_or(640));
        EXPECT_EQ(description.dwWidth, 640u);
        EXPECT_EQ(description.dwHeight, 480u);
        ASSERT_NE(description.lpSurface, nullptr);
        DDSURFACEDESC2 again{};
        again.dwSize = sizeof again;
        EXPECT_EQ(device.work->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
        EXPECT_EQ(device.work->Unlock(nullptr), DD_OK);
        EXPECT_EQ(device.work->Unlock(nullptr), DDERR_NOTLOCKED);
        DDSURFACEDESC2 wrongSize{};
        // Tried after the surface was unlocked, so that the refusal comes from the size and not
        // from a lock still held.
        wrongSize.dwSize = 108;
        EXPECT_EQ(device.work->Lock(nullptr, &wrongSize, DDLOCK_WAIT, nullptr),
                  DDERR_INVALIDPARAMS);
        release(device);
    }
}

TEST_F(DirectDrawTest, BltShowsExactlyTheRectangleOnItsDisplay) {
    // A pitch wider than the picture makes a blit that steps by 640 instead of 768 read the wrong
    // rows.
    sim::setWorkSurfacePitch(768);
    Device device = fullScreen(1);
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    ASSERT_EQ(device.work->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DD_OK);
    auto* pixels = static_cast<BYTE*>(description.lpSurface);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pixels[y * description.lPitch + x] = static_cast<BYTE>(x + y);
    device.work->Unlock(nullptr);
    EXPECT_EQ(sim::writtenPixelCount(1), 0) << "the work surface is not visible";

    RECT inner{2, 2, 638, 478};
    // The same rectangle serves as source and destination, so each pixel keeps its place.
    ASSERT_EQ(device.primary->Blt(&inner, device.work, &inner, 0, nullptr), DD_OK);
    EXPECT_EQ(sim::writtenBounds(1), inner);
    EXPECT_EQ(sim::writtenPixelCount(1), 636 * 476);
    // The display's indices are packed 640 to a row whatever the surface's pitch. The pixel at
    // 200,100 was written as 300, which a byte holds as 44.
    EXPECT_EQ(sim::display(1).indices[100 * 640 + 200], static_cast<BYTE>(300));
    EXPECT_EQ(sim::writtenPixelCount(0), 0) << "another display shows nothing of it";

    // One column too wide: the right edge is exclusive and may be 640 at most.
    RECT outside{600, 400, 641, 480};
    EXPECT_EQ(device.primary->Blt(&outside, device.work, &outside, 0, nullptr), DDERR_INVALIDRECT);
    RECT empty{10, 10, 10, 20};
    EXPECT_EQ(device.primary->Blt(&empty, device.work, &empty, 0, nullptr), DDERR_INVALIDRECT);
    // 320 x 240 into 636 x 476 would need scaling.
    RECT half{0, 0, 320, 240};
    EXPECT_EQ(device.primary->Blt(&inner, device.work, &half, 0, nullptr), DDERR_UNSUPPORTED)
        << "no stretching";
    EXPECT_EQ(device.primary->Blt(&half, device.primary, &inner, 0, nullptr), DDERR_UNSUPPORTED);
    EXPECT_EQ(device.primary->Blt(&inner, device.primary, &inner, 0, nullptr), DDERR_UNSUPPORTED)
        << "no blits within one surface";
    EXPECT_EQ(sim::writtenBounds(1), inner) << "refused blits change nothing";
    release(device);
    EXPECT_EQ(sim::writtenBounds(1), inner) << "what was shown stays to be looked at";
}

// Whatever the layer does to show a frame cheaply, after a Blt the primary
// holds what was blitted and the source keeps its own bytes: a later Lock
// of either, or a Blt back, sees them, also after the source was rewritten.
// So with a host that keeps its frames (the layer may then show a blit
// straight from its source) and with one that does not.
TEST_F(DirectDrawTest, AfterABltEachSurfaceLocksWithItsOwnBytes) {
    const RECT inner{2, 2, 638, 478};
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "a host keeping frames" : "a host not keeping frames");
        sim::setHostKeepsFrames(keeps);
        Device device = fullScreen(0);
        fill(device.work, 5);
        RECT area = inner;
        // A copy is passed because Blt takes pointers to non-const rectangles.
        ASSERT_EQ(device.primary->Blt(&area, device.work, &area, 0, nullptr), DD_OK);
        EXPECT_EQ(mismatch(device.work, seeded(5)), "") << "the source keeps its bytes";
        fill(device.work, 7);  // the next frame, before anyone looked at the primary
        EXPECT_EQ(mismatch(device.primary, seeded(5, inner)), "") << "the primary holds the blit";
        EXPECT_EQ(mismatch(device.work, seeded(7)), "");
        // The blit covers the inner rectangle alone, so the work surface then holds seed 5 inside
        // and keeps seed 7 in its two-pixel border.
        ASSERT_EQ(device.work->Blt(&area, device.primary, &area, 0, nullptr), DD_OK);
        EXPECT_EQ(mismatch(device.work, seeded(5, inner, 7)), "") << "a blit back from the primary";
        fill(device.work, 9);
        // A second round on the same surfaces, since the first one was already settled by the
        // locks above.
        ASSERT_EQ(device.primary->Blt(&area, device.work, &area, 0, nullptr), DD_OK);
        fill(device.work, 11);
        EXPECT_EQ(mismatch(device.primary, seeded(9, inner)), "") << "the latest blit";
        // The pixel at 200,100 tells the frames apart: 600 + 100 * 9 is 1500, a byte of 220, while
        // seed 5 gives 76, seed 7 gives 20 and seed 11 gives 164.
        EXPECT_EQ(sim::display(0).indices[100 * 640 + 200], pattern(200, 100, 9))
            << "and the display shows it";
        release(device);
    }
}

// A blit the host keeps stays the primary's through whatever comes before
// anyone looks at it, with the work surface rewritten meanwhile: each step
// here, with either host and a work surface of its own pitch or a padded one.
TEST_F(DirectDrawTest, ABlitStaysThePrimarysThroughWhatComesNext) {
    // Seed 5 is blitted, the work surface is refilled with 7, the step runs, and the surface is
    // refilled with 9. A primary that still followed its source would show 7 or 9 where 5 is
    // expected.
    const RECT inner{2, 2, 638, 478};
    const RECT part{100, 96, 260, 150};
    // run acts while the work surface holds seed 7. An ASSERT in it leaves just the step, and the
    // checks after it still run.
    struct Step {
        const char* what;
        std::function<void(Device&)> run;
        Seeds expected;  // of the primary afterwards
    };
    // The lambdas refer to the rectangles and the fixture by reference, so the steps must not
    // outlive this test.
    const std::vector<Step> steps = {
        {"nothing", [](Device&) {}, seeded(5, inner)},
        {"a blit of a part of the next frame",
         [&](Device& device) {
             RECT area = part;
             ASSERT_EQ(device.primary->Blt(&area, device.work, &area, 0, nullptr), DD_OK);
         },
         [&](int x, int y) {
             // The work surface holds seed 7 when the step runs, so the part shows 7, the rest of
             // the first blit 5 and the border nothing.
             return Pixel{contains(part, x, y) ? 7 : contains(inner, x, y) ? 5 : -1, x, y};
         }},
        {"a blit of the next frame from elsewhere",
         [&](Device& device) {
             RECT to = part;
             // 160 x 54, the size of part, as a blit cannot stretch.
             RECT from{0, 0, 160, 54};
             ASSERT_EQ(device.primary->Blt(&to, device.work, &from, 0, nullptr), DD_OK);
         },
         [&](int x, int y) {
             const bool in = contains(part, x, y);
             // Inside the part the pattern is counted from the source corner: the pixel at 100,96
             // came from 0,0, hence the subtraction of 100 and 96.
             return Pixel{in                      ? 7
                          : contains(inner, x, y) ? 5
                                                  : -1,
                          in ? x - 100 : x, in ? y - 96 : y};
         }},
        {"a blit from the primary back",
         [&](Device& device) {
             RECT area = inner;
             ASSERT_EQ(device.work->Blt(&area, device.primary, &area, 0, nullptr), DD_OK);
             // Checked inside the step because the refill with seed 9 afterwards wipes it out.
             EXPECT_EQ(mismatch(device.work, seeded(5, inner, 7)), "");
         },
         seeded(5, inner)},
        {"a palette attached",
         [](Device& device) {
             PALETTEENTRY entries[256] = {};
             IDirectDrawPalette* palette = nullptr;
             ASSERT_EQ(device.directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries,
                                                        &palette, nullptr),
                       DD_OK);
             ASSERT_EQ(device.primary->SetPalette(palette), DD_OK);
             // The primary holds a reference of its own, so the palette stays attached after this
             // one is given up.
             palette->Release();
         },
         seeded(5, inner)},
        {"its surfaces lost and restored",
         [](Device& device) {
             // Both surfaces have to be restored, each by its own call, before they can be locked
             // again. The picture is expected to outlast the loss.
             sim::loseSurfaces(0);
             ASSERT_EQ(device.primary->Restore(), DD_OK);
             ASSERT_EQ(device.work->Restore(), DD_OK);
         },
         seeded(5, inner)},
        {"the mode set again (the host's frame goes)",
         [](Device& device) {
             // Setting the mode makes the surfaces need a Restore even though size and depth stay
             // the same.
             ASSERT_EQ(device.directDraw->SetDisplayMode(640, 480, 8, 0, 0), DD_OK);
             ASSERT_EQ(device.primary->Restore(), DD_OK);
             ASSERT_EQ(device.work->Restore(), DD_OK);
         },
         seeded(5, inner)},
        {"another program's primary on the display shown",
         [&](Device&) {
             Device other;
             other.directDraw = create(0);
             // The tested device holds the display exclusively, so the second object asks for the
             // normal level, which needs no exclusive access.
             ASSERT_EQ(other.directDraw->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);
             DDSURFACEDESC2 primary = primaryDescription();
             ASSERT_EQ(other.directDraw->CreateSurface(&primary, &other.primary, nullptr), DD_OK);
             DDSURFACEDESC2 work = workDescription();
             ASSERT_EQ(other.directDraw->CreateSurface(&work, &other.work, nullptr), DD_OK);
             // Seed 3 occurs nowhere else in this test, so a mix-up between the two primaries
             // shows.
             fill(other.work, 3);
             RECT area = inner;
             ASSERT_EQ(other.primary->Blt(&area, other.work, &area, 0, nullptr), DD_OK);
             EXPECT_EQ(mismatch(other.primary, seeded(3, inner)), "");
             release(other);
         },
         seeded(5, inner)},
    };
    // Two hosts, two pitches and eight steps make 32 runs, each with a device of its own so that
    // no run inherits surfaces from the one before.
    for (const bool keeps : {true, false})
        for (const std::optional<LONG> pitch : {std::optional<LONG>{}, std::optional<LONG>{704}})
            for (const Step& step : steps) {
                SCOPED_TRACE(testing::Message()
                             << (keeps ? "keeping host, " : "host not keeping, ") << "pitch "
                             << pitch.value_or(640) << ", after " << step.what);
                sim::setHostKeepsFrames(keeps);
                sim::setWorkSurfacePitch(pitch);
                Device device = fullScreen(0);
                fill(device.work, 5);
                RECT area = inner;
                ASSERT_EQ(device.primary->Blt(&area, device.work, &area, 0, nullptr), DD_OK);
                // 600 + 500 is 1100, a byte of 76. Reading the display's indices does not lock the
                // primary, which leaves the blit unlooked at for the step.
                EXPECT_EQ(sim::display(0).indices[100 * 640 + 200], pattern(200, 100, 5))
                    << "the display shows the blit";
                fill(device.work, 7);
                step.run(device);
                fill(device.work, 9);
                EXPECT_EQ(mismatch(device.primary, step.expected), "");
                // Looking at the primary must not write the kept blit back over the newer contents
                // of its source.
                EXPECT_EQ(mismatch(device.work, seeded(9)), "");
                release(device);
            }
}

TEST_F(DirectDrawTest, LostSurfacesRefuseBlitsUntilRestored) {
    Device device = fullScreen(0);
    RECT inner{2, 2, 638, 478};
    // Both surfaces of the display are lost at once, and a blit needs source and destination
    // restored.
    sim::loseSurfaces(0);
    EXPECT_EQ(device.primary->Blt(&inner, device.work, &inner, 0, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(device.primary->Restore(), DD_OK);
    EXPECT_EQ(device.primary->Blt(&inner, device.work, &inner, 0, nullptr), DDERR_SURFACELOST)
        << "the work surface is still lost";
    EXPECT_EQ(device.work->Restore(), DD_OK);
    EXPECT_EQ(device.primary->Blt(&inner, device.work, &inner, 0, nullptr), DD_OK);

    // Losing activation gives the display back to the desktop; regaining it
    // takes the mode again, and the surfaces can be restored.
    sim::deliver(sim::deactivate());
    EXPECT_EQ(sim::display(0).mode.width, 1024u);
    // Restore has to fail while the desktop has the display; it works again after activation has
    // brought the 640 mode back.
    EXPECT_NE(device.primary->Restore(), DD_OK);
    sim::deliver(sim::activate());
    EXPECT_EQ(sim::display(0).mode.width, 640u);
    EXPECT_EQ(device.primary->Restore(), DD_OK);
    EXPECT_EQ(device.work->Restore(), DD_OK);
    EXPECT_EQ(device.primary->Blt(&inner, device.work, &inner, 0, nullptr), DD_OK);
    release(device);
}

TEST_F(DirectDrawTest, ThePrimarysPaletteColoursTheDisplay) {
    Device device = fullScreen(0);
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = PALETTEENTRY{static_cast<BYTE>(i), 0, static_cast<BYTE>(255 - i), 0};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(device.directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette,
                                               nullptr),
              DD_OK);
    entries[7].peRed = 99;  // the palette keeps its own copy
    // Creating a palette colours nothing until it is attached to the primary.
    EXPECT_FALSE(sim::display(0).hasPalette);
    ASSERT_EQ(device.primary->SetPalette(palette), DD_OK);
    ASSERT_TRUE(sim::display(0).hasPalette);
    EXPECT_EQ(sim::display(0).palette[7].peRed, 7);
    // Entry 7 was made with blue 255 - 7 = 248, and its red is still 7 although the array has been
    // changed since.
    EXPECT_EQ(sim::display(0).palette[7].peBlue, 248);

    // The surface holds the palette until it goes itself.
    device.primary->Release();
    // The primary has dropped its reference; the one left is the test's own, so the next Release
    // returns 0.
    EXPECT_EQ(sim::liveObjects().palettes, 1);
    EXPECT_EQ(palette->Release(), 0u);
    device.work->Release();
    device.directDraw->Release();
    EXPECT_TRUE(sim::nothingLeaked());
}

TEST_F(DirectDrawTest, ReleaseCountsAndASecondReleaseIsRecordedNotFatal) {
    Device device = fullScreen(0);
    EXPECT_EQ(sim::liveObjects().surfaces, 2);
    // Empties the record so that the list read below holds just the three releases that follow.
    sim::clearCalls();
    EXPECT_EQ(device.primary->Release(), 0u);
    EXPECT_EQ(device.work->Release(), 0u);
    EXPECT_EQ(device.directDraw->Release(), 0u);
    EXPECT_TRUE(sim::nothingLeaked());
    std::vector<sim::Call> releases = sim::callsNamed("Release");
    ASSERT_EQ(releases.size(), 3u);
    EXPECT_EQ(releases[0].object, platform::ObjectKind::primarySurface);
    EXPECT_EQ(releases[1].object, platform::ObjectKind::workSurface);
    EXPECT_EQ(releases[2].object, platform::ObjectKind::directDraw);
    EXPECT_TRUE(sim::problems().empty());

    // The count is already zero. The host answers 0 again and notes the object's kind and device
    // as a problem, so the test can go on and read it.
    EXPECT_EQ(device.work->Release(), 0u);
    ASSERT_EQ(sim::problems().size(), 1u);
    EXPECT_EQ(sim::problems()[0].object, platform::ObjectKind::workSurface);
    EXPECT_EQ(sim::problems()[0].device, 0);
}

TEST_F(DirectDrawTest, ReleasingTheDirectDrawObjectFirstTakesItsSurfacesAlong) {
    Device device = fullScreen(0);
    device.directDraw->Release();
    EXPECT_TRUE(sim::nothingLeaked());
    device.primary->Release();  // already gone with its owner
    // One entry, for the one surface released after its owner. The work surface is not released
    // here, or there would be two.
    EXPECT_EQ(sim::problems().size(), 1u);
}

TEST_F(DirectDrawTest, VerticalBlankWaitsGoToTheHostAndMoveTheClock) {
    Device device = fullScreen(0);
    // Each wait for the vertical blank moves the clock by 16 ms, so three waits bring timeGetTime
    // to 48 without real time passing.
    sim::setAutoAdvance(16);
    int hooked = 0;
    // The hook receives the frame's number; after three waits the last one seen is 3, so the
    // frames count from 1.
    sim::everyFrame([&](int frame) { hooked = frame; });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(device.directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr), DD_OK);
    EXPECT_EQ(timeGetTime(), 48u);
    EXPECT_EQ(hooked, 3);
    EXPECT_EQ(sim::verticalBlankCount(), 3);
    release(device);
}

TEST_F(DirectDrawTest, InjectedResultsComeInTheirOrderOnTheirDevice) {
    Device first = fullScreen(0);
    Device second = fullScreen(1);
    // One entry is used up per Blt on display 1. The empty one lets the call run normally, and
    // once the list is finished the fourth blit succeeds.
    sim::scriptResults("Blt", 1, {DDERR_WASSTILLDRAWING, std::nullopt, DDERR_SURFACELOST});
    // The 2 picks the second Lock on display 0 from here on: the first one below works and the
    // next is refused.
    sim::failCall("Lock", 0, DDERR_SURFACEBUSY, 2);
    RECT inner{2, 2, 638, 478};
    // Goes through on display 0 and uses up nothing of the script for display 1.
    EXPECT_EQ(first.primary->Blt(&inner, first.work, &inner, 0, nullptr), DD_OK);
    EXPECT_EQ(second.primary->Blt(&inner, second.work, &inner, 0, nullptr), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(second.primary->Blt(&inner, second.work, &inner, 0, nullptr), DD_OK);
    EXPECT_EQ(second.primary->Blt(&inner, second.work, &inner, 0, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(second.primary->Blt(&inner, second.work, &inner, 0, nullptr), DD_OK);
    DDSURFACEDESC2 description{};
    description.dwSize = sizeof description;
    EXPECT_EQ(first.work->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DD_OK);
    // Without this the surface would be busy for real, and the next result would prove nothing
    // about the injected one.
    first.work->Unlock(nullptr);
    EXPECT_EQ(first.work->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_TRUE(sim::callsNamed("Lock").back().injected);
    release(first);
    release(second);
}

}  // namespace
}  // namespace platform_test
