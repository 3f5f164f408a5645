// The Linux saver end to end on a private Xvfb screen: run modes, what the
// screen shows, and the input that does and does not end it.
#include "tests/desktop/connection_cut.h"
#include "tests/desktop/desktop_session.h"
#include "tests/desktop/saver_run.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace desktop_test {
namespace {

class SaverOnDesktop : public testing::Test {
protected:
    void SetUp() override {
        if (findTool("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(findTool("xdotool").empty()) << "xdotool is needed";
    }

    // Starts Xvfb, puts the pointer at (200, 200) and starts the saver with
    // the arguments; true once the saver's window is on the screen.
    bool startSaver(const std::vector<std::string>& arguments = {}, int width = 1024,
                    int height = 768, const std::vector<std::string>& environment = {},
                    int depth = 24, const std::vector<std::string>& serverOptions = {}) {
        program.reset();  // whatever ran on the previous screen goes first
        watch.reset();
        screen = std::make_unique<XvfbScreen>(width, height, depth, serverOptions);
        if (!screen->running()) return false;
        xdotool({"mousemove", "200", "200"});
        watch = std::make_unique<WindowWatch>(*screen);
        std::vector<std::string> command = launcher;
        command.push_back(saver);
        command.insert(command.end(), arguments.begin(), arguments.end());
        program =
            std::make_unique<Child>(command, screen->display(), saverEnvironment(environment));
        return watch->waitForMappedWindow(milliseconds(10000));
    }

    void xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{findTool("xdotool")};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ASSERT_EQ(runTool(command, screen->display()), 0);
    }

    // The saver still runs after a while (the start-up is over, frames go on).
    bool stillRunningAfter(milliseconds pause) { return !program->waitForExit(pause).has_value(); }

    std::vector<std::string> launcher;  // the command the saver runs under, if any
    std::unique_ptr<XvfbScreen> screen;
    std::unique_ptr<WindowWatch> watch;
    std::unique_ptr<Child> program;
};

// In every form the saver's own rule takes, the dashed ones too.
TEST_F(SaverOnDesktop, ConfigurationAndPreviewRequestsEndWithOneAndNoWindow) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/c"}, std::vector<std::string>{"/p", "1"},
          std::vector<std::string>{"-c"}, std::vector<std::string>{"-P", "1"},
          std::vector<std::string>{"/C:1234"}, std::vector<std::string>{"-c:1234"}}) {
        SCOPED_TRACE(arguments[0]);
        screen = std::make_unique<XvfbScreen>(640, 480);
        ASSERT_TRUE(screen->running());
        WindowWatch windows(*screen);
        std::vector<std::string> command{saver};
        command.insert(command.end(), arguments.begin(), arguments.end());
        Child request(command, screen->display(), saverEnvironment());
        EXPECT_EQ(request.waitForExit(milliseconds(2000)), 1);
        EXPECT_EQ(windows.windowsCreated(), 0);
    }
}

// An option it does not know, or a desktop setting that names none, is
// said in one line naming it, and ends it with 2 before any window: a typo
// never starts the saver full screen.
TEST_F(SaverOnDesktop, AnUnknownOptionOrDesktopSaysWhichInOneLineAndEndsWithTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string said;
    };
    const Case cases[] = {
        {{"--bogus"}, {}, "marevo: unknown option \"--bogus\" (see marevo --help)\n"},
        {{"--hlep"}, {}, "marevo: unknown option \"--hlep\" (see marevo --help)\n"},
        {{"/s", "-x"}, {}, "marevo: unknown option \"-x\" (see marevo --help)\n"},
        {{"--root", "--verbose"}, {}, "marevo: unknown option \"--verbose\" (see marevo --help)\n"},
        {{"--a\nb"}, {}, "marevo: unknown option \"--a\\x0ab\" (see marevo --help)\n"},
        {{},
         {"MAREVO_DESKTOP=bogus"},
         "marevo: MAREVO_DESKTOP=\"bogus\" is not a desktop: use wayland or x11, or leave it "
         "unset\n"},
        {{"--root"},
         {"MAREVO_DESKTOP=X11"},
         "marevo: MAREVO_DESKTOP=\"X11\" is not a desktop: use wayland or x11, or leave it "
         "unset\n"},
    };
    screen = std::make_unique<XvfbScreen>(640, 480);
    ASSERT_TRUE(screen->running());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        WindowWatch windows(*screen);
        std::vector<std::string> command{saver};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        Child run(command, screen->display(), saverEnvironment(c.environment));
        EXPECT_EQ(run.waitForExit(milliseconds(3000)), 2);
        EXPECT_EQ(run.errorOutput(), c.said);
        EXPECT_EQ(windows.windowsCreated(), 0);
    }
}

// Where no desktop can be reached the saver ends as one whose window cannot
// be created (exit status 0), but says why in one line, and no other video
// driver's probe speaks (XDG_RUNTIME_DIR unset makes the Wayland library
// complain when it is tried).
TEST_F(SaverOnDesktop, WithoutAReachableDesktopSaysWhyInOneLineAndEndsWithZero) {
    struct Case {
        std::string display;
        std::vector<std::string> environment;
        std::string said;
    };
    // A display that no server serves (Xvfb picks the lowest free numbers,
    // so no parallel test takes this one).
    const Case cases[] = {
        {"",
         {"XDG_RUNTIME_DIR"},
         "marevo: no desktop to show on: neither DISPLAY nor WAYLAND_DISPLAY nor WAYLAND_SOCKET is "
         "set\n"},
        {":65500", {"XDG_RUNTIME_DIR"}, "marevo: cannot open display :65500\n"},
        {"",
         {"WAYLAND_DISPLAY=marevo-none", "XDG_RUNTIME_DIR"},
         "marevo: cannot connect to Wayland display marevo-none: XDG_RUNTIME_DIR is not set\n"},
        {"",
         {"WAYLAND_DISPLAY=marevo-none", "XDG_RUNTIME_DIR=/nonexistent"},
         "marevo: cannot connect to Wayland display marevo-none\n"},
        // Wayland is chosen where both are named, unless X is asked for.
        {":65500",
         {"WAYLAND_DISPLAY=marevo-none", "XDG_RUNTIME_DIR=/nonexistent"},
         "marevo: cannot connect to Wayland display marevo-none\n"},
        {":65500",
         {"WAYLAND_DISPLAY=marevo-none", "XDG_RUNTIME_DIR=/nonexistent", "MAREVO_DESKTOP=x11"},
         "marevo: cannot open display :65500\n"},
        {"",
         {"WAYLAND_DISPLAY=marevo-none", "XDG_RUNTIME_DIR=/nonexistent", "MAREVO_DESKTOP=x11"},
         "marevo: no X desktop to show on: DISPLAY is not set (MAREVO_DESKTOP=x11)\n"},
        {"",
         {"XDG_RUNTIME_DIR", "WAYLAND_SOCKET=3", "MAREVO_DESKTOP=x11"},
         "marevo: no X desktop to show on: DISPLAY is not set (MAREVO_DESKTOP=x11)\n"},
        {"",
         {"XDG_RUNTIME_DIR", "MAREVO_DESKTOP=x11"},
         "marevo: no X desktop to show on: DISPLAY is not set (MAREVO_DESKTOP=x11)\n"},
        // And Wayland where it is asked for, also where DISPLAY is set.
        {":65500",
         {"XDG_RUNTIME_DIR", "MAREVO_DESKTOP=wayland"},
         "marevo: no Wayland desktop to show on: neither WAYLAND_DISPLAY nor WAYLAND_SOCKET is set "
         "(MAREVO_DESKTOP=wayland)\n"},
        {":65500",
         {"WAYLAND_DISPLAY=marevo-none", "XDG_RUNTIME_DIR=/nonexistent", "MAREVO_DESKTOP=wayland"},
         "marevo: cannot connect to Wayland display marevo-none\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        Child run({saver}, c.display, saverEnvironment(c.environment));
        EXPECT_EQ(run.waitForExit(milliseconds(3000)), 0);
        EXPECT_EQ(run.errorOutput(), c.said);
    }
}

// The desktop going away under a running saver ends it within a second,
// with exit status 2 and one line saying why, instead of a process that
// waits for ever on the dead connection.
TEST_F(SaverOnDesktop, TheDesktopGoingAwayEndsItWithinASecondSayingWhy) {
    enum class Loss { serverEnded, clientKilled, windowDestroyed };
    for (const Loss loss : {Loss::serverEnded, Loss::clientKilled, Loss::windowDestroyed}) {
        SCOPED_TRACE(static_cast<int>(loss));
        ASSERT_TRUE(startSaver());
        ASSERT_TRUE(stillRunningAfter(milliseconds(1000)));
        const std::string display = screen->display();
        const unsigned long window = watch->lastMapped();
        watch.reset();
        const auto lost = Clock::now();
        std::string said = "marevo: lost the connection to display " + display + "\n";
        switch (loss) {
            case Loss::serverEnded:
                screen->end();
                break;
            case Loss::clientKilled:
                xdotool({"windowkill", std::to_string(window)});
                break;
            case Loss::windowDestroyed:
                destroyWindow(*screen, window);
                said = "marevo: its window on display " + display +
                       " was destroyed by another program\n";
                break;
        }
        EXPECT_EQ(program->waitForExit(milliseconds(1000)), 2);
        EXPECT_LT(Clock::now() - lost, milliseconds(1000));
        EXPECT_EQ(program->errorOutput(), said);
    }
}

// The server going away while the saver starts, at any point of its
// start-up: it ends with one line of its own (it cannot open the display,
// or it lost it) and never with Xlib's own report and exit(1).
TEST_F(SaverOnDesktop, TheServerGoingAwayWhileItStartsGivesOneLineOfItsOwn) {
    screen = std::make_unique<XvfbScreen>(1024, 768);
    ASSERT_TRUE(screen->running());
    long startUp = 0;  // what the server sends up to the first frames
    {
        ConnectionCut whole(screen->display(), 1L << 40);
        ASSERT_FALSE(whole.display().empty()) << "no free TCP display";
        Child run({saver}, whole.display(), saverEnvironment());
        ASSERT_FALSE(run.waitForExit(milliseconds(2000)).has_value()) << run.errorOutput();
        startUp = whole.bytesSent();
    }
    ASSERT_GT(startUp, 1000);
    for (const int percent : {1, 3, 10, 25, 40, 55, 70, 85, 95}) {
        const long bytes = startUp * percent / 100;
        SCOPED_TRACE(std::to_string(bytes) + " of " + std::to_string(startUp) + " bytes");
        ConnectionCut cut(screen->display(), bytes);
        Child run({saver}, cut.display(), saverEnvironment());
        const std::optional<int> status = run.waitForExit(milliseconds(5000));
        ASSERT_TRUE(status.has_value()) << "it did not end: " << run.errorOutput();
        const std::string said = run.errorOutput();
        EXPECT_TRUE(*status == 0 || *status == 2) << *status << ": " << said;
        EXPECT_EQ(said.rfind("marevo: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

// Without a window manager nobody moves the focus on: when one of two
// savers ends, the focus is left on no window. The other one, now on top,
// takes it back, so that a key ends it too.
TEST_F(SaverOnDesktop, OfTwoSaversWithoutAWindowManagerTheOneLeftEndsByAKeyToo) {
    ASSERT_TRUE(startSaver());
    ASSERT_TRUE(stillRunningAfter(milliseconds(500)));
    const unsigned long first = watch->lastMapped();
    Child second({saver}, screen->display(), saverEnvironment());
    ASSERT_TRUE(watch->waitForMappedWindow(milliseconds(10000)));
    ASSERT_TRUE(stillRunningAfter(milliseconds(1000)));
    ASSERT_TRUE(second.running());
    xdotool({"key", "space"});
    EXPECT_EQ(second.waitForExit(milliseconds(1000)), 0) << "the saver on top ends first";
    // A key before the focus is back would go nowhere.
    EXPECT_TRUE(waitForFocus(*screen, first, milliseconds(5000))) << "it took the focus back";
    ASSERT_TRUE(program->running()) << program->errorOutput();
    xdotool({"key", "space"});
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
}

// Taking the focus back looks at the windows over the saver's; one of them
// may be destroyed while it looks. That window is no longer there: it must
// not end the saver (it once did, "refused a request (BadWindow ...)").
TEST_F(SaverOnDesktop, WindowsComingAndGoingOverItWithoutAWindowManagerLeaveItRunning) {
    ASSERT_TRUE(startSaver());
    ASSERT_TRUE(stillRunningAfter(milliseconds(500)));
    const unsigned long window = watch->lastMapped();
    flickerWindowsOver(*screen, milliseconds(1500));
    EXPECT_TRUE(waitForFocus(*screen, window, milliseconds(5000))) << "it took the focus back";
    ASSERT_TRUE(program->running()) << program->errorOutput();
    EXPECT_EQ(program->errorOutput(), "");
    xdotool({"key", "space"});
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
}

struct ScreenCase {
    // How the frame reaches the window: scaled by the X server (the host's
    // choice where it can), or by the saver itself; "unshared" is a server
    // without shared memory images, where SDL's window surface takes the
    // pixels the saver scaled; "sandboxed" a saver in an IPC namespace of its
    // own (as in Flatpak's or firejail's sandbox), whose shared images the
    // server offers but cannot attach: it refuses the first frame, and the
    // window surface takes the pixels from then on.
    const char* present;
    int depth;  // of the Xvfb screen: TrueColor, or PseudoColor at 8
    int width;
    int height;
    // Where the 640 x 480 frame lands: scale 1.5 both ways here, so the two
    // never-blitted frame pixels along each edge are three screen pixels.
    int frameX, frameY, frameWidth, frameHeight;
};

std::string nameOf(const ScreenCase& c) {
    return std::string(c.present) + "_" + std::to_string(c.width) + "x" + std::to_string(c.height) +
           "x" + std::to_string(c.depth);
}
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << nameOf(c); }

class SaverFrame : public SaverOnDesktop, public testing::WithParamInterface<ScreenCase> {};

// Every colour on the screen is one of the palette's, exactly (at 15 and 16
// bits the palette's colours cut to the visual's fields; at 8 bits through
// the saver's own colormap, installed).
TEST_P(SaverFrame, ShowsTheEffectInThePaletteScaledWithItsAspectKept) {
    const ScreenCase c = GetParam();
    const bool unshared = std::string(c.present) == "unshared";
    if (std::string(c.present) == "sandboxed") {
        const std::string unshare = findTool("unshare");
        if (unshare.empty() || runTool({unshare, "--ipc", "true"}, "") != 0)
            GTEST_SKIP() << "no IPC namespace of its own can be made here";
        launcher = {unshare, "--ipc"};
    }
    ASSERT_TRUE(startSaver(
        {}, c.width, c.height, {std::string("MAREVO_PRESENT=") + c.present}, c.depth,
        unshared ? std::vector<std::string>{"-extension", "MIT-SHM"} : std::vector<std::string>{}));
    ASSERT_TRUE(stillRunningAfter(milliseconds(1500)));
    const std::optional<ScreenColours> shot = readScreen(*screen);
    ASSERT_TRUE(shot.has_value()) << "the screen could not be read";
    ASSERT_EQ(shot->width, c.width);
    ASSERT_EQ(shot->height, c.height);

    const std::set<std::uint32_t> palette = paletteAsShown(MAREVO_IMAGE_FILE, *shot);
    ASSERT_FALSE(palette.empty()) << "resources/marevo.rix unreadable";
    const int band = 3;  // two frame pixels at scale 1.5
    std::set<std::uint32_t> seen;
    int outsidePalette = 0;
    int litBar = 0;
    int litBand = 0;
    int litFrame = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const std::uint32_t colour = shot->at(x, y);
            const int px = x - c.frameX;
            const int py = y - c.frameY;
            const bool inFrame = px >= 0 && py >= 0 && px < c.frameWidth && py < c.frameHeight;
            const bool inBand = inFrame && (px < band || py < band || px >= c.frameWidth - band ||
                                            py >= c.frameHeight - band);
            if (!inFrame) {
                litBar += colour != 0;
            } else if (inBand) {
                litBand += colour != 0;
            } else {
                seen.insert(colour);
                outsidePalette += palette.count(colour) == 0;
                litFrame += colour != 0;
            }
        }
    }
    EXPECT_EQ(litBar, 0) << "the bars are black";
    EXPECT_EQ(litBand, 0) << "the never-blitted band is black";
    EXPECT_EQ(outsidePalette, 0) << "every colour is one of the palette's";
    // Fewer distinct colours where the fields are narrow.
    EXPECT_GT(seen.size(), c.depth > 16 ? 60u : 30u) << "a lit relief, not a flat frame";
    EXPECT_GT(litFrame, c.frameWidth * c.frameHeight / 10) << "the light spot shows";
    // Lit pixels reach near every edge of the frame area: it fills it.
    auto litNear = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (shot->at(x, y) != 0) return true;
        return false;
    };
    const int l = c.frameX, t = c.frameY, r = c.frameX + c.frameWidth, b = c.frameY + c.frameHeight;
    const bool reachesLeftOrRight =
        litNear(l + band, t, l + band + 40, b) || litNear(r - band - 40, t, r - band, b);
    const bool reachesTopOrBottom =
        litNear(l, t + band, r, t + band + 40) || litNear(l, b - band - 40, r, b - band);
    EXPECT_TRUE(reachesLeftOrRight && reachesTopOrBottom) << "the frame fills its area";
    EXPECT_TRUE(program->running());
}

INSTANTIATE_TEST_SUITE_P(Screens, SaverFrame,
                         testing::Values(
                             // bars left and right / above and below
                             ScreenCase{"server", 24, 1280, 720, 160, 0, 960, 720},
                             ScreenCase{"server", 24, 960, 1000, 0, 140, 960, 720},
                             ScreenCase{"surface", 24, 1280, 720, 160, 0, 960, 720},
                             ScreenCase{"surface", 24, 960, 1000, 0, 140, 960, 720},
                             // the other common depths, both ways
                             ScreenCase{"server", 8, 1280, 720, 160, 0, 960, 720},
                             ScreenCase{"server", 15, 1280, 720, 160, 0, 960, 720},
                             ScreenCase{"server", 16, 1280, 720, 160, 0, 960, 720},
                             ScreenCase{"server", 30, 1280, 720, 160, 0, 960, 720},
                             ScreenCase{"surface", 8, 960, 1000, 0, 140, 960, 720},
                             ScreenCase{"surface", 15, 960, 1000, 0, 140, 960, 720},
                             ScreenCase{"surface", 16, 960, 1000, 0, 140, 960, 720},
                             ScreenCase{"surface", 30, 960, 1000, 0, 140, 960, 720},
                             ScreenCase{"unshared", 16, 1280, 720, 160, 0, 960, 720},
                             ScreenCase{"unshared", 24, 960, 1000, 0, 140, 960, 720},
                             ScreenCase{"sandboxed", 24, 1280, 720, 160, 0, 960, 720}),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             return nameOf(info.param);
                         });

// A visual that cannot show the frame (here a grey one the user picked
// for SDL) ends the saver with one line saying so, not a black screen that
// keeps drawing.
TEST_F(SaverOnDesktop, AScreenThatCannotShowTheFrameEndsItSayingSo) {
    {
        XvfbScreen grey(640, 480, 8);
        ASSERT_TRUE(grey.running());
        const unsigned long visual = visualOfClass(grey, "GrayScale");
        ASSERT_NE(visual, 0u);
        Child run({saver}, grey.display(),
                  saverEnvironment({"SDL_VIDEO_X11_VISUALID=" + std::to_string(visual)}));
        EXPECT_EQ(run.waitForExit(milliseconds(5000)), 2);
        EXPECT_EQ(run.errorOutput(), "marevo: cannot show frames on display " + grey.display() +
                                         ": its GrayScale visual of depth 8 (8 bits per pixel) "
                                         "cannot show the frame's colours\n");
    }
    // A colormap of its own needs the saver's presenter, and that needs
    // shared memory images.
    XvfbScreen unshared(640, 480, 8, {"-extension", "MIT-SHM"});
    ASSERT_TRUE(unshared.running());
    Child run({saver}, unshared.display(), saverEnvironment());
    EXPECT_EQ(run.waitForExit(milliseconds(5000)), 2);
    EXPECT_EQ(run.errorOutput(), "marevo: cannot show frames on display " + unshared.display() +
                                     ": no window surface to draw into: its window surface has "
                                     "SDL_PIXELFORMAT_INDEX8 pixels\n");
}

TEST_F(SaverOnDesktop, ButtonsAndTheWheelDoNotEndItButAKeyDoesWithinASecond) {
    ASSERT_TRUE(startSaver());
    ASSERT_TRUE(stillRunningAfter(milliseconds(1000)));
    xdotool({"click", "1"});
    xdotool({"click", "3"});
    xdotool({"click", "4"});  // a wheel notch
    ASSERT_TRUE(stillRunningAfter(milliseconds(1000))) << "a click ended the saver";
    const auto pressed = Clock::now();
    xdotool({"key", "space"});
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
    EXPECT_LT(Clock::now() - pressed, milliseconds(1000));
}

// A user's SIGTERM or Ctrl+C ends the saver with its own window as its
// close does, while frames go on (its look at the desktop for them is not
// left to the frames' reads of the connection).
TEST_F(SaverOnDesktop, SigtermAndSigintEndItWithZeroWithinASecond) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        ASSERT_TRUE(startSaver());
        ASSERT_TRUE(stillRunningAfter(milliseconds(500)));
        const auto sent = Clock::now();
        ASSERT_EQ(kill(program->pid(), signal), 0);
        EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
        EXPECT_LT(Clock::now() - sent, milliseconds(1000));
    }
}

// The processes whose parent is this one, by name.
std::vector<std::pair<pid_t, std::string>> childrenOfThisProcess() {
    std::vector<std::pair<pid_t, std::string>> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const auto open = text.find('(');
        const auto close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == getpid())
            children.emplace_back(std::stoi(name), text.substr(open + 1, close - open - 1));
    }
    return children;
}

// Without a session bus, libdbus under SDL would start one of its own
// (dbus-launch, then a dbus-daemon that outlives the saver). This process
// adopts whatever the saver leaves behind, so none may be found after it.
TEST_F(SaverOnDesktop, WithoutASessionBusItLeavesNoBusDaemonBehind) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ASSERT_TRUE(startSaver({}, 640, 480, {"DBUS_SESSION_BUS_ADDRESS"}));
    ASSERT_TRUE(stillRunningAfter(milliseconds(500)));
    xdotool({"key", "space"});
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    for (const auto& [pid, name] : childrenOfThisProcess()) {
        if (name.rfind("dbus", 0) != 0) continue;
        ADD_FAILURE() << "the saver left " << name << " (" << pid << ") running";
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

TEST_F(SaverOnDesktop, KeysWithAltAndF10EndItToo) {
    for (const char* key : {"alt+x", "F10"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(startSaver());
        ASSERT_TRUE(stillRunningAfter(milliseconds(800)));
        xdotool({"key", key});
        EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
    }
}

TEST_F(SaverOnDesktop, AOnePixelMoveAwayFromTheFirstReportedPositionEndsIt) {
    ASSERT_TRUE(startSaver());  // the pointer rests at (200, 200)
    ASSERT_TRUE(stillRunningAfter(milliseconds(1000)));
    // The place where the window appeared under the pointer is the first
    // position reported, unless the saver's set-up dropped that report; then
    // the first move is, and ends nothing.
    xdotool({"mousemove", "201", "200"});
    if (stillRunningAfter(milliseconds(700))) {
        xdotool({"mousemove", "201", "201"});
    }
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
}

}  // namespace
}  // namespace desktop_test
