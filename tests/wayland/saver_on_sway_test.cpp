// The saver end to end on a headless sway of its own: one output, two of
// different sizes (1280 x 720, and 1024 x 768 right of it), outputs added
// and switched off while it runs, keyboards and pointers made before and
// after it starts, its surface hidden, the compositor killed under it,
// swayidle starting it, and the X route through Xwayland; and the saver
// where no compositor listens.
#include "tests/support/wayland/other_window.h"
#include "tests/support/wayland/virtual_input.h"
#include "tests/support/wayland/wayland_desktop.h"
#include "tests/wayland/wayland_saver.h"

#include <gtest/gtest.h>
// After gtest, whose names Xlib's None macro would replace.
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace wayland_test;

constexpr auto saverUpLimit = 15s;
constexpr auto endsLimit = 1000ms;
constexpr std::uint32_t spaceKey = 57;  // evdev

// A process's CPU time so far, all its threads.
std::uint64_t cpuNanoseconds(int pid) {
    std::uint64_t total = 0;
    std::error_code ignored;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
        std::ifstream in(task.path() / "schedstat");
        std::uint64_t running = 0;
        if (in >> running) total += running;
    }
    return total;
}

class SaverOnSway : public testing::Test {
protected:
    void SetUp() override {
        if (!MAREVO_NATIVE_WAYLAND) GTEST_SKIP() << "the saver is built without its Wayland host";
        std::string missing = missingCompositor(Compositor::sway);
        for (const char* tool : {"Xwayland", "xhost"})
            if (missing.empty() && withXwayland() && programPath(tool).empty())
                missing = std::string(tool) + " is not installed";
        if (!missing.empty()) GTEST_SKIP() << "sway tests skipped: " << missing;
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDir = std::string(MAREVO_WAYLAND_LOGS) + "/" + name;
        std::filesystem::remove_all(logDir);
        std::filesystem::create_directories(logDir);
        DesktopShape shape;
        shape.withXwayland = withXwayland();
        startWaylandDesktop(desktop, Compositor::sway, shape, logDir);
        palette = saverPalette();
    }

    virtual bool withXwayland() const { return false; }

    void TearDown() override {
        keyboard.reset();
        pointer.reset();
        killProcess(saver);
        stopWaylandDesktop(desktop);
    }

    int layoutWidth() const {
        int right = 0;
        for (const OutputArea& output : desktop.outputs)
            right = std::max(right, output.x + output.width);
        return right;
    }
    int layoutHeight() const {
        int bottom = 0;
        for (const OutputArea& output : desktop.outputs)
            bottom = std::max(bottom, output.y + output.height);
        return bottom;
    }

    // A pointer resting at (x, y) of the layout.
    void makePointerAt(int x, int y) {
        pointer = std::make_unique<VirtualPointer>(socketPath(desktop));
        ASSERT_TRUE(pointer->ready()) << "no virtual pointer";
        ASSERT_TRUE(pointer->moveTo(x, y, layoutWidth(), layoutHeight()));
    }
    void makeKeyboard() {
        keyboard = std::make_unique<VirtualKeyboard>(socketPath(desktop));
        ASSERT_TRUE(keyboard->ready()) << "no virtual keyboard";
    }

    bool startSaverAndWaitForFrames() {
        saver = startSaver(desktop, logDir);
        return waitUntilDrawing(desktop, palette, saver, saverUpLimit);
    }

    // Each output shows a lit relief in palette colours only, black bars (so
    // no pointer over them either), and a frame that moves.
    void expectMovingFrames() {
        const std::vector<FrameView> first = examineOutputs(desktop, palette, logDir);
        ASSERT_EQ(first.size(), desktop.outputs.size());
        std::vector<FrameView> later;
        const auto deadline = Clock::now() + 3s;
        bool allMoved = false;
        while (!allMoved && Clock::now() < deadline) {
            later = examineOutputs(desktop, palette);
            allMoved = true;
            for (std::size_t i = 0; i < first.size(); ++i)
                allMoved = allMoved && framesDiffer(first[i], later[i]) > 1000;
        }
        for (std::size_t i = 0; i < first.size(); ++i) {
            SCOPED_TRACE(desktop.outputs[i].name + " (screenshots in " + logDir + ")");
            EXPECT_EQ(first[i].litOutside, 0) << "the bars are black, no pointer shows";
            EXPECT_EQ(first[i].foreignPixels, 0) << "every colour is one of the palette's";
            EXPECT_GT(first[i].distinctColours, 60) << "a lit relief, not a flat frame";
            EXPECT_GT(framesDiffer(first[i], later[i]), 1000) << "the frame moves";
        }
    }

    void expectAKeyEndsItWithZero() {
        const auto pressed = Clock::now();
        ASSERT_TRUE(keyboard->tap(spaceKey));
        const auto status = waitForExit(saver, 5s);
        ASSERT_TRUE(status.has_value()) << "a key did not end the saver";
        EXPECT_EQ(*status, 0);
        EXPECT_LT(Clock::now() - pressed, endsLimit);
    }

    WaylandDesktop desktop;
    ChildProcess saver;
    std::unique_ptr<VirtualKeyboard> keyboard;
    std::unique_ptr<VirtualPointer> pointer;
    std::set<std::uint32_t> palette;
    std::string logDir;
};

TEST_F(SaverOnSway, FillsTheOutputWithTheFrameFittedNoPointerUntilAKey) {
    // The pointer rests in what becomes the left bar: it must not show there.
    makePointerAt(20, 360);
    makeKeyboard();
    ASSERT_TRUE(startSaverAndWaitForFrames()) << "no frame on the output; see " << logDir;
    expectMovingFrames();
    expectAKeyEndsItWithZero();
}

TEST_F(SaverOnSway, FillsTwoOutputsOfDifferentSizesAndAOnePixelMoveEndsIt) {
    ASSERT_TRUE(addOutput(desktop, 1024, 768));
    makePointerAt(1280 + 300, 300);
    ASSERT_TRUE(startSaverAndWaitForFrames()) << "no frame on both outputs; see " << logDir;
    expectMovingFrames();
    // The place under the pointer when the surfaces appeared is the first
    // position; a move of one pixel from there ends it.
    const auto moved = Clock::now();
    ASSERT_TRUE(pointer->moveBy(1, 0));
    const auto status = waitForExit(saver, 5s);
    ASSERT_TRUE(status.has_value()) << "a one-pixel move did not end the saver";
    EXPECT_EQ(*status, 0);
    EXPECT_LT(Clock::now() - moved, endsLimit);
}

TEST_F(SaverOnSway, AKeyboardMadeAfterItStartsEndsIt) {
    makeKeyboard();  // held from before the start, then pulled out
    ASSERT_TRUE(startSaverAndWaitForFrames()) << "no frame on the output; see " << logDir;
    keyboard.reset();
    makeKeyboard();
    ASSERT_FALSE(waitForExit(saver, 300ms).has_value()) << "keyboards coming and going ended it";
    expectMovingFrames();
    expectAKeyEndsItWithZero();
}

TEST_F(SaverOnSway, APointerMadeAfterItStartsEndsItByAOnePixelMove) {
    ASSERT_TRUE(startSaverAndWaitForFrames()) << "no frame on the output; see " << logDir;
    pointer = std::make_unique<VirtualPointer>(socketPath(desktop));
    ASSERT_TRUE(pointer->ready()) << "no virtual pointer";
    ASSERT_FALSE(waitForExit(saver, 300ms).has_value()) << "a pointer appearing ended it";
    expectMovingFrames();  // the pointer, where it appeared, is hidden too
    const auto moved = Clock::now();
    ASSERT_TRUE(pointer->moveBy(1, 0));
    const auto status = waitForExit(saver, 5s);
    ASSERT_TRUE(status.has_value()) << "a one-pixel move of the new pointer did not end the saver";
    EXPECT_EQ(*status, 0);
    EXPECT_LT(Clock::now() - moved, endsLimit);
}

TEST_F(SaverOnSway, AnOutputAddedAndSwitchedOffWhileItRunsIsServed) {
    makeKeyboard();
    ASSERT_TRUE(startSaverAndWaitForFrames()) << "no frame on the output; see " << logDir;
    ASSERT_TRUE(addOutput(desktop, 1024, 768));
    ASSERT_TRUE(waitUntilDrawing(desktop, palette, saver, 5s))
        << "no frame on the added output; see " << logDir;
    expectMovingFrames();
    ASSERT_TRUE(
        runClientTool(desktop, {programPath("swaymsg"), "output", "HEADLESS-2", "disable"}));
    desktop.outputs.pop_back();
    ASSERT_FALSE(waitForExit(saver, 300ms).has_value()) << "ended when an output went";
    expectMovingFrames();
    expectAKeyEndsItWithZero();
}

TEST_F(SaverOnSway, TheCompositorKilledEndsItWithTwoAndOneLine) {
    ASSERT_TRUE(startSaverAndWaitForFrames()) << "no frame on the output; see " << logDir;
    const auto killed = Clock::now();
    ASSERT_EQ(kill(compositorPid(desktop), SIGKILL), 0);
    const auto status = waitForExit(saver, 5s);
    ASSERT_TRUE(status.has_value()) << "still running without its compositor";
    EXPECT_EQ(*status, 2);
    EXPECT_LT(Clock::now() - killed, endsLimit);
    EXPECT_EQ(linesOf(logDir + "/saver.err").size(), 1u) << "one line on standard error";
}

TEST_F(SaverOnSway, HiddenItHandsOverNoFramesNorSpinsAndResumesWhenShown) {
    makeKeyboard();
    saver = startSaver(desktop, logDir, {"WAYLAND_DEBUG=client"});
    ASSERT_TRUE(waitUntilDrawing(desktop, palette, saver, saverUpLimit))
        << "no frame on the output; see " << logDir;
    const std::string log = logDir + "/saver.err";
    const auto workspace = [&](const char* name) {
        return runClientTool(desktop, {programPath("swaymsg"), "workspace", name});
    };
    // On another workspace its surface is not shown: sway sends it no frame
    // callbacks after the one perhaps under way, so it hands over no more
    // frames, and its bounded wait must not spin (that would take most of a
    // core over this half second).
    ASSERT_TRUE(workspace("2"));
    const int commitsBefore = requestsIn(log).commits;
    const std::uint64_t cpuBefore = cpuNanoseconds(saver.pid);
    const auto start = Clock::now();
    ASSERT_FALSE(waitForExit(saver, 500ms).has_value()) << "ended while hidden";
    const double share =
        static_cast<double>(cpuNanoseconds(saver.pid) - cpuBefore) /
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    EXPECT_LE(requestsIn(log).commits - commitsBefore, 2) << "frames handed over while hidden";
    EXPECT_LT(share, 0.25) << "CPU share of one core while hidden";
    ASSERT_TRUE(workspace("1"));
    ASSERT_TRUE(waitUntilDrawing(desktop, palette, saver, 5s)) << "no frame once shown again";
    expectMovingFrames();
    expectAKeyEndsItWithZero();
}

// With both displays named, MAREVO_DESKTOP=x11 takes the X route: the
// frame through Xwayland, and a key still ends it.
class SaverThroughXwayland : public SaverOnSway {
protected:
    bool withXwayland() const override { return true; }
};

TEST_F(SaverThroughXwayland, IsChosenByTheVariableAndShowsTheFrameUntilAKey) {
    makeKeyboard();
    saver = startSaver(desktop, logDir, {"DISPLAY=" + desktop.xDisplay, "MAREVO_DESKTOP=x11"});
    ASSERT_TRUE(waitUntilDrawing(desktop, palette, saver, saverUpLimit))
        << "no frame through Xwayland; see " << logDir;
    const FrameView seen = examineOutputs(desktop, palette, logDir).front();
    EXPECT_EQ(seen.litOutside, 0) << "the bars are black";
    EXPECT_EQ(seen.foreignPixels, 0) << "every colour is one of the palette's";
    expectAKeyEndsItWithZero();
}

// Its X windows are its own to place (no window manager's, sway's
// included): one over each output, each covered, and a key ends it.
TEST_F(SaverThroughXwayland, FillsTwoOutputsOfDifferentSizesAndAKeyEndsIt) {
    ASSERT_TRUE(addOutput(desktop, 1024, 768));
    makeKeyboard();
    saver = startSaver(desktop, logDir, {"DISPLAY=" + desktop.xDisplay, "MAREVO_DESKTOP=x11"});
    ASSERT_TRUE(waitUntilDrawing(desktop, palette, saver, saverUpLimit))
        << "no frame through Xwayland; see " << logDir;
    expectMovingFrames();
    expectAKeyEndsItWithZero();
}

// The input is the compositor's to give there: the saver neither sets the
// X focus nor grabs (Xwayland's window manager put the focus back each time
// it was set, SDL let go of the grabs each time the focus moved, and the
// two went back and forth every frame, a key now and then lost between
// them). Another X client sees the focus stay where it is.
TEST_F(SaverThroughXwayland, LeavesTheFocusWhereTheCompositorPutsItAndAKeyEndsIt) {
    makeKeyboard();
    saver = startSaver(desktop, logDir, {"DISPLAY=" + desktop.xDisplay, "MAREVO_DESKTOP=x11"});
    ASSERT_TRUE(waitUntilDrawing(desktop, palette, saver, saverUpLimit))
        << "no frame through Xwayland; see " << logDir;
    const std::unique_ptr<Display, int (*)(Display*)> x(XOpenDisplay(desktop.xDisplay.c_str()),
                                                        XCloseDisplay);
    ASSERT_TRUE(x);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(x.get(), DefaultRootWindow(x.get()), &root, &parent, &children, &count));
    for (unsigned i = 0; i < count; ++i) XSelectInput(x.get(), children[i], FocusChangeMask);
    if (children) XFree(children);
    XSync(x.get(), False);
    std::this_thread::sleep_for(1s);
    int changes = 0;
    while (XPending(x.get()) > 0) {
        XEvent event;
        XNextEvent(x.get(), &event);
        changes += event.type == FocusIn || event.type == FocusOut;
    }
    EXPECT_LT(changes, 4) << "the focus went back and forth";
    expectAKeyEndsItWithZero();
}

// What a sway user's configuration runs: `swayidle -w timeout N marevo`.
TEST_F(SaverOnSway, SwayidleStartsItAfterTheTimeoutAndAKeyEndsIt) {
    const std::string swayidle = programPath("swayidle");
    if (swayidle.empty()) GTEST_SKIP() << "swayidle is not installed";
    makeKeyboard();
    ProcessSetup setup;
    setup.environment = clientEnvironment(desktop);
    setup.environment.push_back("LSAN_OPTIONS=suppressions=" MAREVO_LEAK_SUPPRESSIONS);
    setup.unset = {"DISPLAY"};
    setup.outputFile = logDir + "/swayidle.log";
    const auto started = Clock::now();
    ChildProcess idle = startProcess({swayidle, "-w", "timeout", "1", MAREVO_PROGRAM}, setup);
    const bool drawing = waitUntilDrawing(desktop, palette, idle, saverUpLimit);
    const auto shown = Clock::now();
    // The saver is swayidle's descendant: found by name, watched through /proc.
    const int saverPid = descendantNamed(idle.pid, "marevo");
    EXPECT_TRUE(drawing) << "swayidle did not start the saver; see " << logDir;
    EXPECT_GE(shown - started, 1s) << "started before the timeout";
    if (drawing) {
        ASSERT_GT(saverPid, 0);
        const auto pressed = Clock::now();
        ASSERT_TRUE(keyboard->tap(spaceKey));
        while (!processEnded(saverPid) && Clock::now() - pressed < 5s)
            std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(processEnded(saverPid)) << "a key did not end the saver";
        EXPECT_LT(Clock::now() - pressed, endsLimit);
    }
    stopProcess(idle, 2s);
}

// Another client given the focus (sway then tiles the saver beside it, with
// a title bar), or the saver's window taken out of full screen: within a
// moment it is full screen again, and a key ends it; or it has ended as on
// input, with 0.
TEST_F(SaverOnSway, FocusOrFullScreenTakenAwayComesBackOrEndsIt) {
    const struct {
        const char* what;
        std::vector<std::string> command;
    } cases[] = {
        {"another window focused", {"[app_id=marevo-test-window]", "focus"}},
        {"full screen switched off", {"[app_id=marevo]", "fullscreen", "disable"}},
    };
    makeKeyboard();
    for (const auto& taken : cases) {
        SCOPED_TRACE(taken.what);
        ASSERT_TRUE(startSaverAndWaitForFrames()) << "no frame on the output; see " << logDir;
        OtherWindow other(socketPath(desktop), "marevo-test-window");
        ASSERT_TRUE(other.shown()) << "the other window did not map";
        std::vector<std::string> command = {programPath("swaymsg")};
        command.insert(command.end(), taken.command.begin(), taken.command.end());
        ASSERT_TRUE(runClientTool(desktop, command));
        // Focused, full screen and drawing again, or ended. (sway's command
        // succeeds only where the criteria match a window.)
        const std::vector<std::string> focusedSaver = {programPath("swaymsg"),
                                                       "[app_id=marevo con_id=__focused__]", "nop"};
        const auto deadline = Clock::now() + 3s;
        std::optional<int> ended;
        bool whole = false;
        while (!whole && !ended && Clock::now() < deadline) {
            other.serve();
            ended = waitForExit(saver, 50ms);
            if (ended || !runClientTool(desktop, focusedSaver)) continue;
            const FrameView seen = examineOutputs(desktop, palette, logDir).front();
            whole = seen.foreignPixels == 0 && seen.litOutside == 0 && seen.distinctColours > 60;
        }
        if (ended) {
            EXPECT_EQ(*ended, 0) << "ended, but not as on input";
            continue;
        }
        ASSERT_TRUE(whole) << "not focused and full screen again; screenshot in " << logDir;
        expectMovingFrames();
        expectAKeyEndsItWithZero();
    }
}

// Outputs of scale 1 and 2 (1280 x 720 pixels: 1280 x 720 or 640 x 360 in
// the compositor's units) and 1.5 (1920 x 1080 pixels, 1280 x 720 units): the
// frame is scaled once, from 640 x 480 to the output's own pixels, with sharp
// blocks, whoever scales it: its 480 rows are on the screen (up to 478 runs
// of equal rows seen where it is right, at most 360 where the saver drew it
// at 640 x 360 for the compositor to double), in palette colours only.
// The scales tried, as swaymsg sets them, with the output's pixels.
struct OutputScale {
    const char* scale;
    const char* mode;
    int width, height;
};
constexpr OutputScale outputScales[] = {
    {"1", "1280x720", 1280, 720}, {"2", "1280x720", 1280, 720}, {"1.5", "1920x1080", 1920, 1080}};

// What screenshots of HEADLESS-1 show of the frame at that scale: judged
// moments apart, as how many rows look alike changes with the picture
// (426-478 runs seen where it is right); a frame drawn at 360 rows never
// shows more than 360. Until all is right or `limit` has passed.
struct ScaledFrame {
    bool right = false;
    long foreignPixels = 0, litOutside = 0;
    int mostRuns = 0, mostAllowed = 0;  // runs: at most 480
    int shortest = 0, shortestAllowed = 0;
    int width = 0, height = 0;
};

ScaledFrame judgeScaledFrame(const WaylandDesktop& desktop, const std::set<std::uint32_t>& palette,
                             const OutputScale& output, const std::string& keep,
                             std::chrono::milliseconds limit) {
    ScaledFrame judged;
    const auto deadline = Clock::now() + limit;
    for (int shot = 0; shot < 4 || Clock::now() < deadline; ++shot) {
        // grim's own scale, the output's: its pixels as they are.
        const RgbImage image = captureOutput(desktop, "HEADLESS-1", std::stod(output.scale));
        writePng(image, keep);
        const FrameView seen = examineFrame(image, palette, {.inset = 0, .band = 2});
        const FrameRows rows = frameRowsShown(image);
        judged.width = image.width;
        judged.height = image.height;
        judged.foreignPixels = seen.foreignPixels;
        judged.litOutside = seen.litOutside;
        judged.mostAllowed = std::max(judged.mostAllowed, rows.runs);
        judged.shortest = rows.shortest;
        judged.shortestAllowed = rows.fittedHeight / 480;
        const bool sharp = image.width == output.width && image.height == output.height &&
                           seen.foreignPixels == 0 && seen.litOutside == 0 && rows.runs <= 480 &&
                           rows.shortest >= rows.fittedHeight / 480;
        if (!sharp) {
            judged.mostRuns = 0;  // the frames before a change do not count
            continue;
        }
        judged.mostRuns = std::max(judged.mostRuns, rows.runs);
        judged.right = judged.mostRuns >= 400;
        if (judged.right && judged.mostRuns >= 440) break;
    }
    return judged;
}

void expectRight(const ScaledFrame& judged, const OutputScale& output) {
    EXPECT_EQ(judged.width, output.width);
    EXPECT_EQ(judged.height, output.height);
    EXPECT_EQ(judged.foreignPixels, 0) << "every colour is one of the palette's";
    EXPECT_EQ(judged.litOutside, 0) << "the bars are black";
    EXPECT_LE(judged.mostAllowed, 480) << "blurred";
    EXPECT_GE(judged.shortest, judged.shortestAllowed) << "scaled twice";
    EXPECT_TRUE(judged.right) << "frame rows missing: at most " << judged.mostRuns
                              << " runs of distinct rows in sharp screenshots";
}

// Outputs of scale 1 and 2 (1280 x 720 pixels: 1280 x 720 or 640 x 360 in
// the compositor's units) and 1.5 (1920 x 1080 pixels, 1280 x 720 units): the
// frame is scaled once, from 640 x 480 to the output's own pixels, with sharp
// blocks, whoever scales it: its 480 rows are on the screen (up to 478 runs
// of equal rows seen where it is right, at most 360 where the saver drew it
// at 640 x 360 for the compositor to double), in palette colours only.
TEST_F(SaverOnSway, ShowsEveryFrameRowSharpAtEachOutputScale) {
    for (const OutputScale& output : outputScales) {
        ASSERT_TRUE(runClientTool(desktop, {programPath("swaymsg"), "output", "HEADLESS-1", "mode",
                                            output.mode, "scale", output.scale}));
        for (const char* present : {"surface", "server"}) {
            SCOPED_TRACE(std::string("scale ") + output.scale + ", MAREVO_PRESENT=" + present);
            saver = startSaver(desktop, logDir, {std::string("MAREVO_PRESENT=") + present});
            ASSERT_TRUE(waitUntilDrawing(desktop, palette, saver, saverUpLimit))
                << "no frame on the output; see " << logDir;
            expectRight(
                judgeScaledFrame(desktop, palette, output,
                                 logDir + "/scale-" + output.scale + "-" + present + ".png", 0ms),
                output);
            ASSERT_EQ(kill(saver.pid, SIGTERM), 0);
            ASSERT_TRUE(waitForExit(saver, 5s).has_value());
        }
    }
}

// The output's scale changed while the saver runs: it follows within a
// moment, the frame again sharp at the output's own pixels.
TEST_F(SaverOnSway, FollowsTheOutputsScaleChangingWhileItRuns) {
    makeKeyboard();
    ASSERT_TRUE(startSaverAndWaitForFrames()) << "no frame on the output; see " << logDir;
    for (const OutputScale& output : {outputScales[1], outputScales[2], outputScales[0]}) {
        SCOPED_TRACE(std::string("scale ") + output.scale);
        ASSERT_TRUE(runClientTool(desktop, {programPath("swaymsg"), "output", "HEADLESS-1", "mode",
                                            output.mode, "scale", output.scale}));
        expectRight(judgeScaledFrame(desktop, palette, output,
                                     logDir + "/scale-" + output.scale + ".png", 3s),
                    output);
    }
    expectAKeyEndsItWithZero();
}

// The focus kept away: another client's window on another workspace,
// shown and focused there, leaves the saver on its own hidden, with no key
// reaching it; within the moment X allows too (1.5 s) it ends as on
// input, with 0, rather than run on unseen.
TEST_F(SaverOnSway, FocusKeptAwayEndsItAsOnInput) {
    makeKeyboard();
    ASSERT_TRUE(startSaverAndWaitForFrames()) << "no frame on the output; see " << logDir;
    ASSERT_TRUE(runClientTool(desktop, {programPath("swaymsg"), "workspace", "2"}));
    const auto away = Clock::now();
    OtherWindow other(socketPath(desktop), "marevo-test-window");
    ASSERT_TRUE(other.shown()) << "the other window did not map";
    std::optional<int> status;
    while (!status && Clock::now() - away < 5s) {
        other.serve();
        status = waitForExit(saver, 50ms);
    }
    ASSERT_TRUE(status.has_value()) << "still running with the focus elsewhere";
    EXPECT_EQ(*status, 0);
    EXPECT_GE(Clock::now() - away, 1000ms) << "ended before the moment was over";
    EXPECT_LT(Clock::now() - away, 3000ms);
}

// SIGTERM and SIGINT (a user's kill, Ctrl+C) end the saver with its own
// windows with 0 within a second, as on X.
TEST_F(SaverOnSway, SigtermAndSigintEndItWithZeroWithinASecond) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        ASSERT_TRUE(startSaverAndWaitForFrames()) << "no frame on the output; see " << logDir;
        const auto sent = Clock::now();
        ASSERT_EQ(kill(saver.pid, signal), 0);
        const auto status = waitForExit(saver, 5s);
        ASSERT_TRUE(status.has_value()) << "the signal did not end it";
        EXPECT_EQ(*status, 0);
        EXPECT_LT(Clock::now() - sent, endsLimit);
    }
}

// A launcher's connection handed over in WAYLAND_SOCKET (WAYLAND_DISPLAY
// unset) is the one the saver draws through, as libwayland's clients do.
TEST_F(SaverOnSway, UsesTheConnectionHandedOverInWaylandSocket) {
    makeKeyboard();
    const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(connection, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath(desktop);
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    saver = startSaver(desktop, logDir, {"WAYLAND_SOCKET=" + std::to_string(connection)},
                       {"WAYLAND_DISPLAY"}, {connection});
    close(connection);
    ASSERT_TRUE(waitUntilDrawing(desktop, palette, saver, saverUpLimit))
        << "no frame through the handed connection; see " << logDir;
    expectMovingFrames();
    expectAKeyEndsItWithZero();
}

// Nothing listens where WAYLAND_DISPLAY points, or a socket takes the
// connection and never answers (a compositor that hangs): one line within
// a few seconds, and 0, as on X.
TEST(SaverWithoutCompositor, SaysSoInOneLineAndEndsWithZero) {
    if (!MAREVO_NATIVE_WAYLAND) GTEST_SKIP() << "the saver is built without its Wayland host";
    for (const bool listening : {false, true}) {
        SCOPED_TRACE(listening ? "a socket that never answers" : "no socket");
        const std::string logDir =
            std::string(MAREVO_WAYLAND_LOGS) + (listening ? "/MuteCompositor" : "/NoCompositor");
        std::filesystem::remove_all(logDir);
        std::filesystem::create_directories(logDir);
        WaylandDesktop nowhere;
        nowhere.runtimeDir = logDir;
        nowhere.socket = listening ? "mute-wayland-socket" : "no-such-wayland-socket";
        const int mute = listening ? socket(AF_UNIX, SOCK_STREAM, 0) : -1;
        if (listening) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = socketPath(nowhere);
            ASSERT_LT(path.size(), sizeof address.sun_path);
            std::copy(path.begin(), path.end(), address.sun_path);
            ASSERT_EQ(bind(mute, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(listen(mute, 4), 0);  // and never accepts nor answers
        }
        ChildProcess saver = startSaver(nowhere, logDir);
        const auto status = waitForExit(saver, 10s);
        killProcess(saver);
        if (mute >= 0) close(mute);
        ASSERT_TRUE(status.has_value()) << "still running without an answering compositor";
        EXPECT_EQ(*status, 0);
        const std::vector<std::string> lines = linesOf(logDir + "/saver.err");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(nowhere.socket), std::string::npos) << lines[0];
    }
}

}  // namespace
