// The simulated desktop: a host for tests. It provides any number of
// displays, a settable clock, scripted input delivered at chosen moments,
// fault injection on any layer call, a call log, and a view of what every
// display shows. Everything runs on the test's thread; a program run is an
// ordinary call of WinMain between sim::reset() and the assertions.
//
//   sim::reset({{1024, 768}, {1280, 1024}});      // two displays
//   sim::setAutoAdvance(16);                       // each vblank moves the clock
//   sim::onFrame(3, sim::keyDown(0x20));           // Space during the 3rd vblank
//   sim::failCall("SetDisplayMode", 1, DDERR_INVALIDMODE);
//   int exitCode = WinMain(GetModuleHandleA(nullptr), nullptr, args, SW_SHOWDEFAULT);
//   EXPECT_EQ(sim::messageBoxes().at(0).text, "SetDisplayMode FAILED");
//   EXPECT_TRUE(sim::nothingLeaked());
//   std::cout << sim::formatCalls();               // the whole call log
#pragma once

#include "platform/api/ddraw.h"
#include "platform/host/call_trace.h"
#include "platform/host/host.h"
#include "platform/host/layer_control.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace sim {

using platform::Call;
using platform::DisplayMode;
using platform::ObjectKind;

// ---------------------------------------------------------------- desktop

struct DisplaySize {
    DWORD width = 1024;
    DWORD height = 768;
    DWORD refreshRate = 60;  // hertz, of the desktop mode and of modes set with rate 0
};

// A fresh desktop: the layer forgotten (windows, queue, classes, quit flag,
// DirectDraw objects), the clock at 0, no script, no faults, an empty log,
// every setting back to its default. Displays start in their size at
// 32 bits per pixel and their refresh rate.
void reset(std::vector<DisplaySize> displays = {DisplaySize{}});
void reset(int displayCount);  // that many 1024 x 768 displays
// No display at all (reset(0) or reset({})) is a machine without a desktop:
// no window can be created and DirectDraw finds no driver.

// ---------------------------------------------------------------- clock

void setTime(DWORD milliseconds);
void advanceTime(DWORD milliseconds);
DWORD now();
// Every WaitForVerticalBlank moves the clock on by this much (default 0).
void setAutoAdvance(DWORD millisecondsPerVerticalBlank);

// ---------------------------------------------------------------- settings

// Whether ShowWindow activates the window it shows (default true).
void setShowWindowActivates(bool activates);
// Whether a program's display mode taking the primary display leaves a
// WM_MOUSEMOVE at the pointer's position in the queue, as a real desktop
// does (default true). Giving the display back leaves none. Mouse moves
// are never merged: each one scripted is a message of its own.
void setModeChangeLeavesMouseMove(bool leaves);
// The row pitch of work (off-screen) surfaces; none: the natural pitch.
void setWorkSurfacePitch(std::optional<LONG> pitch);
// Whether the host keeps each display's frame as presented, as the desktop
// hosts do, so that the layer may show a blit straight from its source and
// read the primary's bytes back later (default true). Kept frames go when
// a device window closes or a mode is set: a read back of one then is a
// loud failure.
void setHostKeepsFrames(bool keeps);
// What GetStartupInfoA reports as wShowWindow (none: STARTF_USESHOWWINDOW unset).
void setStartupShowWindow(std::optional<WORD> showWindow);
// Whether enumeration reports a GUID entry per display after the primary
// driver's (default true), or the primary driver's entry alone.
void setEnumerationReportsGuids(bool reports);
// Whose GUID each display's entry carries (see platform::setEnumeratedGuids):
// setEnumeratedGuids({0, 0}) reports display 0's GUID for both displays.
void setEnumeratedGuids(std::vector<int> owners);
// A run that draws this many frames without ending is stopped with a loud
// failure (default 100000), so a missed exit request cannot hang a test.
void setFrameLimit(int frames);

// ---------------------------------------------------------------- input

struct Input {
    enum class Kind {
        keyDown,
        systemKeyDown,
        mouseMove,
        buttonDown,
        buttonUp,
        wheel,
        activate,
        deactivate,
        close
    };
    Kind kind = Kind::keyDown;
    WPARAM key = 0;  // keys
    int x = 0;       // mouse moves
    int y = 0;
    int button = 0;          // 0 left, 1 right, 2 middle
    int delta = 0;           // wheel
    WORD state = WA_ACTIVE;  // activation
};

Input keyDown(WPARAM virtualKey);
Input systemKeyDown(WPARAM virtualKey);
Input mouseMove(int x, int y);  // client coordinates of the window with input
Input buttonDown(int button = 0);
Input buttonUp(int button = 0);
Input wheel(int delta);
Input activate(WORD state = WA_ACTIVE);
Input deactivate();
Input closeRequest();

// Delivered at once (posted messages wait in the queue; activation is sent).
void deliver(const Input& input);
// Delivered as soon as the first window has been shown, before the program
// goes on from that ShowWindow: input that is there before the saver starts.
void atStartup(const Input& input);
// Delivered during the k-th WaitForVerticalBlank of the run (1 = first).
void onFrame(int k, const Input& input);
// Delivered, one each time in order, when WaitMessage or GetMessageA would
// block. With nothing left, a block is a loud failure instead of a hang.
void whenIdle(const Input& input);

// Called during every WaitForVerticalBlank with its number (1 = first);
// may deliver input, move the clock or look at the displays.
void everyFrame(std::function<void(int frame)> hook);
// Called right after the nth call (1 = next) of that name that concerns the
// device (-1: any device) has returned.
void afterCall(const std::string& name, int device, int nth, std::function<void()> hook);

// Makes every surface of the display lost; Restore brings them back.
void loseSurfaces(int display);

// ---------------------------------------------------------------- faults

// The nth call (1 = next) of that name concerning the device (-1: any)
// fails with the result and has no effect. Names are the platform's:
// "DirectDrawCreateEx", "SetCooperativeLevel", "CreateSurface", "Blt",
// "RegisterClassA", "CreateWindowExA"... For calls without an HRESULT any
// result other than DD_OK means "fail" (null handle, FALSE, 0).
void failCall(const std::string& name, int device, HRESULT result, int nth = 1);
// The next calls of that name on the device return these results in turn;
// a std::nullopt entry lets that call run normally.
void scriptResults(const std::string& name, int device,
                   std::vector<std::optional<HRESULT>> results);

// ---------------------------------------------------------------- observing

// The log since reset(), in the order the calls began.
const std::vector<Call>& calls();
std::vector<Call> callsNamed(const std::string& name, int device = -1);
int countCalls(const std::string& name, int device = -1);
// Log entries carrying a problem the layer caught (such as a second Release).
std::vector<Call> problems();
std::string formatCall(const Call& call);
std::string resultName(HRESULT result);  // "DDERR_SURFACELOST"...
std::string formatCalls();
void clearCalls();

struct MessageBoxShown {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
};
// Every message box, in order; each was answered at once with IDOK.
const std::vector<MessageBoxShown>& messageBoxes();

// What one display shows.
struct DisplayView {
    DisplayMode mode;        // its current mode
    bool exclusive = false;  // a device window covers it
    // The top-left 640 x 480 of what its primary surfaces showed (8-bit
    // frames only), rows 640 apart, kept across mode changes until reset.
    std::vector<BYTE> indices;
    std::vector<bool> written;                // which of those pixels have been written at all
    std::array<PALETTEENTRY, 256> palette{};  // the primary surface's palette
    bool hasPalette = false;
    int presents = 0;  // how many times its frame changed
};
const DisplayView& display(int index);
int displayCount();
// The smallest rectangle holding every written pixel; empty when none.
RECT writtenBounds(int index);
int writtenPixelCount(int index);

int verticalBlankCount();  // WaitForVerticalBlank calls since reset()

// Every window created since reset(), device windows included.
std::vector<platform::WindowInfo> windows();
HWND activeWindow();
HCURSOR cursor();  // the cursor last set (null: the pointer is hidden)

platform::LiveObjects liveObjects();
// No DirectDraw object, surface or palette is alive.
bool nothingLeaked();

}  // namespace sim

bool operator==(const RECT& a, const RECT& b);
std::ostream& operator<<(std::ostream& out, const RECT& rect);
std::ostream& operator<<(std::ostream& out, const platform::Call& call);
