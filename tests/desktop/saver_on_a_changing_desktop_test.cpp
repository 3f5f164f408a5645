// The Linux saver end to end on Xvfb desktops that change under it or are
// not as simple as one screen: a window manager that starts or dies, a
// program that takes the focus, a display of two screens, an X server that
// stops answering, and limits on memory and descriptors.
#include "tests/desktop/daemon_session.h"
#include "tests/desktop/desktop_session.h"
#include "tests/desktop/saver_run.h"
#include "tests/support/window_managers.h"

// gtest before Xlib, whose None macro would replace a name of gtest's.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace desktop_test {
namespace {

using DisplayPointer = std::unique_ptr<Display, int (*)(Display*)>;
DisplayPointer connect(const std::string& name) {
    return DisplayPointer(XOpenDisplay(name.c_str()), XCloseDisplay);
}

// The root of the display's default screen (":N.1" reads screen 1).
RgbImage shotOf(const std::string& display) {
    RgbImage image;
    const DisplayPointer connection = connect(display);
    if (!connection) return image;
    Display* x = connection.get();
    const Window root = DefaultRootWindow(x);
    XWindowAttributes attributes;
    XGetWindowAttributes(x, root, &attributes);
    XImage* shot = XGetImage(x, root, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!shot) return image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x0 = 0; x0 < image.width; ++x0)
            image.pixels[static_cast<std::size_t>(y) * image.width + x0] =
                static_cast<std::uint32_t>(XGetPixel(shot, x0, y) & 0xFFFFFF);
    XDestroyImage(shot);
    return image;
}

// A root background of no palette colour, so an uncovered part shows.
constexpr std::uint32_t uncovered = 0x00FF00;
void paintRoots(const std::string& display) {
    const DisplayPointer connection = connect(display);
    if (!connection) return;
    for (int screen = 0; screen < ScreenCount(connection.get()); ++screen) {
        const Window root = RootWindow(connection.get(), screen);
        XSetWindowBackground(connection.get(), root, uncovered);
        XClearWindow(connection.get(), root);
    }
    XSync(connection.get(), False);
}

// What a whole 4:3 screen shows: the frame fills it, so every pixel is a
// palette colour (the black band along the edges included).
struct ScreenView {
    long foreignPixels = 0;
    int distinctColours = 0;
    RgbImage shot;
};

ScreenView examineScreen(const std::string& display) {
    static const std::set<std::uint32_t> palette = convertedPaletteColours(MAREVO_IMAGE_FILE);
    ScreenView view;
    view.shot = shotOf(display);
    std::set<std::uint32_t> colours;
    for (std::uint32_t pixel : view.shot.pixels) {
        colours.insert(pixel);
        view.foreignPixels += palette.count(pixel) == 0;
    }
    view.distinctColours = static_cast<int>(colours.size());
    return view;
}

long pixelsDiffering(const RgbImage& a, const RgbImage& b) {
    if (a.pixels.size() != b.pixels.size()) return -1;
    long differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) differing += a.pixels[i] != b.pixels[i];
    return differing;
}

// Whether within the time the screen shows the saver's picture, covering
// it all, and moving.
bool pictureMovesWithin(const std::string& display, milliseconds limit,
                        const std::string& keep = "") {
    const auto deadline = Clock::now() + limit;
    do {
        const ScreenView first = examineScreen(display);
        std::this_thread::sleep_for(milliseconds(200));
        const ScreenView second = examineScreen(display);
        if (first.foreignPixels == 0 && first.distinctColours > 60 &&
            pixelsDiffering(first.shot, second.shot) > 1000) {
            if (!keep.empty()) writePng(second.shot, testing::TempDir() + keep);
            return true;
        }
        if (!keep.empty()) writePng(second.shot, testing::TempDir() + keep);
    } while (Clock::now() < deadline);
    return false;
}

bool windowManagerRuns(const std::string& display) {
    const DisplayPointer connection = connect(display);
    if (!connection) return false;
    const Atom selection = XInternAtom(connection.get(), "WM_S0", False);
    return XGetSelectionOwner(connection.get(), selection) != None;
}

bool waitForWindowManager(const std::string& display, bool running, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (windowManagerRuns(display) != running) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
}

// Processor time the process has used so far (user and system).
milliseconds processorTime(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return milliseconds(-1);
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long ticks = 0;
    // After the name: state is field 3; utime and stime are 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14) ticks += std::stol(field);
    return milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

class SaverOnAChangingDesktop : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            ASSERT_FALSE(findTool(tool).empty()) << tool << " is needed";
    }

    void startScreen(const std::vector<std::string>& options = {}) {
        screen = std::make_unique<XvfbScreen>(1024, 768, 24, options);
        ASSERT_TRUE(screen->running());
        paintRoots(screen->display());
    }

    // The own-window saver on the screen (DISPLAY as given, else the
    // screen's own), the pointer resting at (200, 200) first.
    void startSaver(const std::string& display = "") {
        xdotool({"mousemove", "200", "200"});
        program = std::make_unique<Child>(std::vector<std::string>{saver},
                                          display.empty() ? screen->display() : display,
                                          saverEnvironment());
    }

    void startWindowManager() {
        const std::string openbox = findTool("openbox");
        ASSERT_FALSE(openbox.empty()) << "openbox is needed";
        manager = std::make_unique<Child>(std::vector<std::string>{openbox, "--sm-disable"},
                                          screen->display(),
                                          std::vector<std::string>{"HOME=/nonexistent"});
        ASSERT_TRUE(waitForWindowManager(screen->display(), true, milliseconds(10000)))
            << "openbox did not start";
        if (!program) {
            ASSERT_TRUE(managerTakesNewWindows(screen->display(), milliseconds(10000)))
                << "openbox manages no windows";
        }
    }

    void xdotool(const std::vector<std::string>& arguments, const std::string& display = "") {
        std::vector<std::string> command{findTool("xdotool")};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ASSERT_EQ(runTool(command, display.empty() ? screen->display() : display), 0);
    }

    // After the desktop took the saver's activation away: the picture
    // moves again, and a key still ends it; or, where the desktop does not
    // give it back, the saver has ended as on input, with 0.
    void expectMovingAndEndedByAKey(const std::string& keep) {
        if (const auto ended = program->waitForExit(milliseconds(0))) {
            EXPECT_EQ(*ended, 0) << program->errorOutput();
            return;
        }
        EXPECT_TRUE(pictureMovesWithin(screen->display(), milliseconds(3000), keep))
            << "a frozen picture (see " << keep << ")";
        // Still moving a while later: not one frame and then the pause.
        std::this_thread::sleep_for(milliseconds(500));
        if (program->running()) {
            EXPECT_TRUE(pictureMovesWithin(screen->display(), milliseconds(1000), keep));
            ASSERT_TRUE(program->running()) << program->errorOutput();
            xdotool({"key", "space"});
        }
        EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0) << program->errorOutput();
        EXPECT_EQ(program->errorOutput(), "");
    }

    std::unique_ptr<XvfbScreen> screen;
    std::unique_ptr<Child> manager;
    std::unique_ptr<Child> program;
};

TEST_F(SaverOnAChangingDesktop, AWindowManagerStartingUnderItLeavesThePictureMoving) {
    startScreen();
    startSaver();
    ASSERT_TRUE(pictureMovesWithin(screen->display(), milliseconds(10000), "wm-before.png"));
    startWindowManager();
    std::this_thread::sleep_for(milliseconds(300));  // the manager takes over its windows
    expectMovingAndEndedByAKey("wm-started.png");
}

TEST_F(SaverOnAChangingDesktop, AWindowManagerEndingUnderItLeavesThePictureMoving) {
    startScreen();
    startWindowManager();
    startSaver();
    if (!pictureMovesWithin(screen->display(), milliseconds(10000), "wm-running.png")) {
        // Where the manager keeps the focus from it, it ends as on input.
        const auto ended = program->waitForExit(milliseconds(0));
        ASSERT_TRUE(ended.has_value()) << "a frozen picture (see wm-running.png)";
        EXPECT_EQ(*ended, 0) << program->errorOutput();
        return;
    }
    kill(manager->pid(), SIGKILL);
    ASSERT_TRUE(manager->waitForExit(milliseconds(2000)).has_value());
    ASSERT_TRUE(waitForWindowManager(screen->display(), false, milliseconds(2000)));
    std::this_thread::sleep_for(milliseconds(300));
    expectMovingAndEndedByAKey("wm-killed.png");
}

// A window manager that takes the map requests and never answers them
// (openbox does so for a moment while it starts): the saver shows its
// windows itself, covers the screen all the same and a key ends it.
TEST_F(SaverOnAChangingDesktop, AManagerThatNeverMapsWindowsLeavesItCovering) {
    startScreen();
    const DisplayPointer deaf = connect(screen->display());
    ASSERT_TRUE(deaf);
    XSelectInput(deaf.get(), DefaultRootWindow(deaf.get()), SubstructureRedirectMask);
    XSync(deaf.get(), False);
    startSaver();
    EXPECT_TRUE(pictureMovesWithin(screen->display(), milliseconds(10000), "deaf-manager.png"))
        << program->errorOutput();
    ASSERT_TRUE(program->running()) << program->errorOutput();
    xdotool({"key", "space"});
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0) << program->errorOutput();
    EXPECT_EQ(program->errorOutput(), "");
}

// Whether the connection could take the keyboard (let go at once): no
// other client holds it.
bool keyboardFree(Display* display) {
    const int status = XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return status == GrabSuccess;
}

// Another program holds the keyboard as the saver starts: the saver says so
// in one line and runs on, and takes the keyboard once it is let go, so
// that a key ends it wherever the focus is.
TEST_F(SaverOnAChangingDesktop, AKeyboardHeldByAnotherProgramIsTakenOnceItIsLetGo) {
    startScreen();
    PlainWindow focused(screen->display(), 0, 0, 300, 300, uncovered);
    const DisplayPointer holder = connect(screen->display());
    ASSERT_EQ(XGrabKeyboard(holder.get(), DefaultRootWindow(holder.get()), False, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              GrabSuccess);
    XSync(holder.get(), False);
    startSaver();
    EXPECT_TRUE(pictureMovesWithin(screen->display(), milliseconds(10000), "held-keyboard.png"))
        << program->errorOutput();
    const std::string said =
        "marevo: another program holds the keyboard: the saver sees only what reaches its "
        "windows\n";
    const auto deadline = Clock::now() + milliseconds(5000);
    while (program->errorOutput() != said && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(50));
    EXPECT_EQ(program->errorOutput(), said);
    ASSERT_TRUE(program->running()) << program->errorOutput();
    XUngrabKeyboard(holder.get(), CurrentTime);
    XSetInputFocus(holder.get(), focused.id(), RevertToParent, CurrentTime);
    XSync(holder.get(), False);
    const auto taken = Clock::now() + milliseconds(3000);
    while (keyboardFree(holder.get()) && Clock::now() < taken)
        std::this_thread::sleep_for(milliseconds(100));
    EXPECT_FALSE(keyboardFree(holder.get())) << "the saver did not take the keyboard";
    xdotool({"key", "space"});
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0) << program->errorOutput();
    EXPECT_EQ(program->errorOutput(), said);
}

// A locker started over it (a window no window manager handles, over the
// whole screen, that takes the keyboard as soon as it can): the saver
// leaves it on top and the keyboard to it, and once it goes, covers the
// screen again, and a key ends it.
TEST_F(SaverOnAChangingDesktop, ALockerOverItKeepsTheTopAndTheKeyboardUntilItGoes) {
    startScreen();
    startSaver();
    ASSERT_TRUE(pictureMovesWithin(screen->display(), milliseconds(10000), "locker-before.png"))
        << program->errorOutput();
    const DisplayPointer locker = connect(screen->display());
    Display* d = locker.get();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = uncovered;
    const Window window = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1024, 768, 0,
                                        CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(d, window);
    XSync(d, False);
    const auto deadline = Clock::now() + milliseconds(3000);
    int grabbed = AlreadyGrabbed;
    while (grabbed != GrabSuccess && Clock::now() < deadline) {
        grabbed = XGrabKeyboard(d, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        if (grabbed != GrabSuccess) std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_EQ(grabbed, GrabSuccess) << "the saver kept the keyboard from the locker";
    std::this_thread::sleep_for(milliseconds(1000));
    const ScreenView shown = examineScreen(screen->display());
    writePng(shown.shot, testing::TempDir() + "locker-on-top.png");
    EXPECT_EQ(shown.distinctColours, 1) << "the saver came over the locker";
    ASSERT_TRUE(program->running()) << program->errorOutput();
    XUngrabKeyboard(d, CurrentTime);
    XDestroyWindow(d, window);
    XSync(d, False);
    EXPECT_TRUE(pictureMovesWithin(screen->display(), milliseconds(3000), "locker-gone.png"));
    xdotool({"key", "space"});
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0) << program->errorOutput();
    EXPECT_EQ(program->errorOutput(), "");
}

// Without a window manager another program takes the keyboard focus for a
// window under the saver's: keys would go there, and the saver wait.
TEST_F(SaverOnAChangingDesktop, AFocusTakenByAWindowUnderItIsTakenBack) {
    startScreen();
    PlainWindow below(screen->display(), 0, 0, 300, 300, uncovered);
    startSaver();
    ASSERT_TRUE(pictureMovesWithin(screen->display(), milliseconds(10000), "focus-before.png"));
    xdotool({"windowfocus", below.hexId()});
    std::this_thread::sleep_for(milliseconds(300));
    expectMovingAndEndedByAKey("focus-taken.png");
}

// The window managers (and compositing managers beside openbox) the saver
// is tried under, as users run them: each started alone on the screen, with
// a home of its own, and stopped by its PID.
using Manager = WindowManager;

// Each manager, and none at all.
const std::vector<Manager>& managers() {
    static const std::vector<Manager> all = [] {
        std::vector<Manager> each{{"none", {}, {}}};
        each.insert(each.end(), windowManagers().begin(), windowManagers().end());
        return each;
    }();
    return all;
}

// Whether a window manager runs on screen 0: it owns WM_S0 (ICCCM), or its
// check window (EWMH) exists; a manager killed leaves that property behind.
bool managerRuns(const std::string& display) {
    if (windowManagerRuns(display)) return true;
    const DisplayPointer connection = connect(display);
    if (!connection) return false;
    Display* x = connection.get();
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &remaining, &value) != Success ||
        !value)
        return false;
    const Window window = *reinterpret_cast<Window*>(value);
    XFree(value);
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes;
    const bool exists = XGetWindowAttributes(x, window, &attributes) != 0;
    XSync(x, False);
    XSetErrorHandler(previous);
    return exists;
}

// A window of another program that the window manager (where one runs)
// looks after, as a notification or a dialog is: mapped, raised and given
// the keyboard focus.
class Popup {
public:
    Popup(const std::string& display, int x, int y, int width, int height)
        : connection_(connect(display)) {
        Display* d = connection_.get();
        if (!d) return;
        XSetWindowAttributes attributes{};
        attributes.background_pixel = uncovered;
        attributes.event_mask = StructureNotifyMask;
        window_ = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWBackPixel | CWEventMask, &attributes);
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = x;
        hints.y = y;
        hints.width = width;
        hints.height = height;
        XSetWMNormalHints(d, window_, &hints);
        XStoreName(d, window_, "popup");
        const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
        const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(d, window_, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dialog), 1);
        XMapRaised(d, window_);
        XSync(d, False);
    }

    // Waits until it is shown, then raises it and takes the focus; false
    // where the manager keeps it hidden (i3 under a full-screen window).
    bool takeFocus(milliseconds limit) {
        Display* d = connection_.get();
        if (!d) return false;
        const auto deadline = Clock::now() + limit;
        for (;;) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(d, window_, &attributes) &&
                attributes.map_state == IsViewable)
                break;
            if (Clock::now() >= deadline) return false;
            std::this_thread::sleep_for(milliseconds(20));
        }
        XRaiseWindow(d, window_);
        XSetInputFocus(d, window_, RevertToParent, CurrentTime);
        XSync(d, False);
        return true;
    }

private:
    DisplayPointer connection_;
    Window window_ = 0;
};

class SaverUnderWindowManagers : public SaverOnAChangingDesktop,
                                 public testing::WithParamInterface<Manager> {
protected:
    // Starts the manager and its compositor; false where they are missing.
    bool startManager() {
        const Manager& wanted = GetParam();
        if (wanted.command.empty()) return true;
        const std::string home = testing::TempDir() + "home-" + wanted.name;
        std::filesystem::create_directories(home);
        if (!std::filesystem::exists(wanted.command[0])) return false;
        const std::vector<std::string> command = managerCommand(wanted.command, home);
        const std::vector<std::string> environment{"HOME=" + home, "XDG_CONFIG_HOME=" + home,
                                                   "SESSION_MANAGER"};
        manager = std::make_unique<Child>(command, screen->display(), environment);
        const auto deadline = Clock::now() + milliseconds(10000);
        while (!managerRuns(screen->display())) {
            if (Clock::now() >= deadline || !manager->running()) {
                ADD_FAILURE() << wanted.name << " did not start: " << manager->errorOutput();
                return false;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        if (!program && !managerTakesNewWindows(screen->display(), milliseconds(10000))) {
            ADD_FAILURE() << wanted.name << " manages no windows: " << manager->errorOutput();
            return false;
        }
        if (wanted.compositor.empty()) return true;
        if (!std::filesystem::exists(wanted.compositor[0])) return false;
        compositor = std::make_unique<Child>(wanted.compositor, screen->display(), environment);
        return compositorRuns(milliseconds(10000));
    }

    bool compositorRuns(milliseconds limit) {
        const DisplayPointer connection = connect(screen->display());
        const Atom selection = XInternAtom(connection.get(), "_NET_WM_CM_S0", False);
        const auto deadline = Clock::now() + limit;
        while (XGetSelectionOwner(connection.get(), selection) == 0) {
            if (Clock::now() >= deadline || !compositor->running()) {
                ADD_FAILURE() << "no compositing manager: " << compositor->errorOutput();
                return false;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        return true;
    }

    // The manager (and its compositor) asked to end, as a session does.
    void stopManager() {
        for (std::unique_ptr<Child>* child : {&compositor, &manager}) {
            if (!*child) continue;
            kill((*child)->pid(), SIGTERM);
            if (!(*child)->waitForExit(milliseconds(3000))) kill((*child)->pid(), SIGKILL);
            ASSERT_TRUE((*child)->waitForExit(milliseconds(2000)).has_value());
        }
        const auto deadline = Clock::now() + milliseconds(3000);
        while (managerRuns(screen->display()) && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(20));
    }

    // The saver still runs a while after a change on the desktop, its
    // picture over the whole screen (no title bar, no panel) and moving.
    void expectRunningThrough(milliseconds time, const std::string& keep) {
        const auto until = Clock::now() + time;
        while (Clock::now() < until) {
            ASSERT_TRUE(program->running())
                << "ended with " << program->waitForExit(milliseconds(0)).value_or(-1) << ": "
                << program->errorOutput();
            std::this_thread::sleep_for(milliseconds(50));
        }
        EXPECT_TRUE(pictureMovesWithin(screen->display(), milliseconds(3000), keep))
            << "not the whole screen moving (see " << keep << ")";
        ASSERT_TRUE(program->running()) << program->errorOutput();
    }

    std::unique_ptr<Child> compositor;
};

// A small window raised over the saver that takes the keyboard focus: the
// picture goes on, and the saver takes its place on top and the focus back
// (or, where the desktop keeps them, ends as on input).
TEST_P(SaverUnderWindowManagers, APopupTakingTheFocusLeavesItRunningAndAKeyEndsIt) {
    startScreen();
    if (!startManager()) GTEST_SKIP() << GetParam().name << " is not installed";
    startSaver();
    ASSERT_TRUE(pictureMovesWithin(screen->display(), milliseconds(10000), "popup-before.png"))
        << program->errorOutput();
    Popup popup(screen->display(), 10, 10, 200, 120);
    if (popup.takeFocus(milliseconds(2000))) std::this_thread::sleep_for(milliseconds(300));
    expectMovingAndEndedByAKey("popup-" + GetParam().name + ".png");
}

// The manager starting under the saver, then asked to end: neither is a
// move of the pointer, and the saver covers the whole screen throughout.
TEST_P(SaverUnderWindowManagers, AManagerStartingAndEndingUnderItEndsNothing) {
    if (GetParam().command.empty()) GTEST_SKIP() << "a case for a manager";
    startScreen();
    startSaver();
    ASSERT_TRUE(pictureMovesWithin(screen->display(), milliseconds(10000), "manager-before.png"))
        << program->errorOutput();
    if (!startManager()) GTEST_SKIP() << GetParam().name << " is not installed";
    expectRunningThrough(milliseconds(5000), "manager-started-" + GetParam().name + ".png");
    stopManager();
    expectRunningThrough(milliseconds(2000), "manager-ended-" + GetParam().name + ".png");
    xdotool({"key", "space"});
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0) << program->errorOutput();
    EXPECT_EQ(program->errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Managers, SaverUnderWindowManagers, testing::ValuesIn(managers()),
                         [](const testing::TestParamInfo<Manager>& info) { return info.param.name; });

// Xvfb with two screens: 1024 x 768 and 800 x 600.
TEST_F(SaverOnAChangingDesktop, OnADisplayOfTwoScreensEachNamedScreenIsCovered) {
    startScreen({"-screen", "1", "800x600x24"});
    const std::string first = screen->display() + ".0";
    const std::string second = screen->display() + ".1";

    // The second screen named: covered, the frame fitted on it.
    startSaver(second);
    EXPECT_TRUE(pictureMovesWithin(second, milliseconds(10000), "screens-second.png"))
        << program->errorOutput();
    ASSERT_TRUE(program->running()) << program->errorOutput();
    xdotool({"key", "space"}, second);
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
    EXPECT_EQ(program->errorOutput(), "");

    // The first named: it is covered at its own size, and the second is
    // covered too or left alone, never given a window of the first's.
    startSaver(first);
    EXPECT_TRUE(pictureMovesWithin(first, milliseconds(10000), "screens-first.png"))
        << program->errorOutput();
    const ScreenView other = examineScreen(second);
    writePng(other.shot, testing::TempDir() + "screens-first-other.png");
    const bool untouched = other.distinctColours == 1 && other.foreignPixels == 800L * 600;
    EXPECT_TRUE(untouched || pictureMovesWithin(second, milliseconds(3000)))
        << "the second screen is partly covered";
    ASSERT_TRUE(program->running()) << program->errorOutput();
    xdotool({"key", "space"}, first);
    EXPECT_EQ(program->waitForExit(milliseconds(1000)), 0);
    EXPECT_EQ(program->errorOutput(), "");
}

// A daemon's SIGTERM ends the hosted saver within a second, whatever its X
// server does: here the server is stopped (SIGSTOP) while the saver draws,
// and before it has connected.
TEST_F(SaverOnAChangingDesktop, SigtermEndsTheHostedSaverWhileItsServerIsStopped) {
    startScreen();
    const int server = screen->screen().server.pid;
    for (const bool started : {true, false}) {
        SCOPED_TRACE(started ? "while drawing" : "while connecting");
        PlainWindow daemonWindow(screen->display(), 0, 0, 640, 480, 0x808080);
        if (!started) kill(server, SIGSTOP);
        Child hosted({saver, "--window-id", daemonWindow.hexId()}, screen->display(),
                     saverEnvironment());
        ASSERT_TRUE(waitForSignalHandler(hosted.pid(), SIGTERM, milliseconds(3000)));
        if (started) {
            ASSERT_FALSE(hosted.waitForExit(milliseconds(800))) << hosted.errorOutput();
            kill(server, SIGSTOP);
            std::this_thread::sleep_for(milliseconds(100));  // it waits for the server now
        } else {
            std::this_thread::sleep_for(milliseconds(200));  // it waits in the connect now
        }
        const auto asked = Clock::now();
        kill(hosted.pid(), SIGTERM);
        const auto ended = hosted.waitForExit(milliseconds(1000));
        const auto took = Clock::now() - asked;
        kill(server, SIGCONT);
        // Ended as asked: by the signal, as after an orderly end.
        EXPECT_EQ(ended, 128 + SIGTERM) << "SIGTERM did not end it within a second";
        EXPECT_LT(took, milliseconds(1000));
        EXPECT_EQ(hosted.errorOutput(), "");
    }
}

// The daemon's window is the daemon's: destroyed by it, or gone with the
// daemon killed, it ends the hosted saver quietly with 0, as the daemons'
// own hacks end.
TEST_F(SaverOnAChangingDesktop, TheHostedSaverEndsQuietlyWhenItsDaemonGoes) {
    startScreen();
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the daemon killed" : "its window destroyed");
        PlainWindow daemonWindow(screen->display(), 0, 0, 640, 480, 0x808080);
        Child hosted({saver, "--window-id", daemonWindow.hexId()}, screen->display(),
                     saverEnvironment());
        ASSERT_FALSE(hosted.waitForExit(milliseconds(800))) << hosted.errorOutput();
        if (killed) {
            // The daemon's client goes, and the server frees its windows.
            daemonWindow.leaveOnScreen();
            const DisplayPointer other = connect(screen->display());
            XKillClient(other.get(), daemonWindow.id());
            XSync(other.get(), False);
        } else {
            daemonWindow.destroy();
        }
        EXPECT_EQ(hosted.waitForExit(milliseconds(1000)), 0);
        EXPECT_EQ(hosted.errorOutput(), "");
    }
}

// An authority file of one MIT-MAGIC-COOKIE-1 for any display (the wild
// family, no address, no display number), as xauth writes it.
void writeCookieFile(const std::string& path, const std::string& cookie) {
    std::string entry;
    const auto field = [&](const std::string& text) {
        entry += static_cast<char>(text.size() >> 8);
        entry += static_cast<char>(text.size() & 0xFF);
        entry += text;
    };
    entry += "\xff\xff";  // FamilyWild
    field("");
    field("");
    field("MIT-MAGIC-COOKIE-1");
    field(cookie);
    std::ofstream(path, std::ios::binary) << entry;
}

// A server that wants a cookie: a client without one, or with a stale one,
// gets one line with the server's own reason (Xlib printed it itself, each
// time a connection was tried, with a blank line after it).
TEST_F(SaverOnAChangingDesktop, AServerThatTurnsItAwayGivesOneLineWithItsReason) {
    const std::string folder = testing::TempDir();
    const std::string serverFile = folder + "server.auth";
    const std::string ownFile = folder + "own.auth";
    const std::string staleFile = folder + "stale.auth";
    writeCookieFile(serverFile, "0123456789abcdef");
    writeCookieFile(ownFile, "0123456789abcdef");
    writeCookieFile(staleFile, "fedcba9876543210");
    const char* before = std::getenv("XAUTHORITY");
    const std::string kept = before ? before : "";
    setenv("XAUTHORITY", ownFile.c_str(), 1);  // the test's own connections
    startScreen({"-auth", serverFile});
    if (kept.empty())
        unsetenv("XAUTHORITY");
    else
        setenv("XAUTHORITY", kept.c_str(), 1);
    const std::string name = screen->display();
    const std::pair<std::string, std::string> clients[] = {
        {"/nonexistent", "Authorization required, but no authorization protocol specified"},
        {staleFile, "Invalid MIT-MAGIC-COOKIE-1 key"},
    };
    for (const auto& [file, reason] : clients) {
        for (const bool hosted : {false, true}) {
            SCOPED_TRACE(file + (hosted ? ", hosted" : ", own window"));
            std::vector<std::string> command{saver};
            if (hosted) command.push_back("--root");
            Child run(command, name, saverEnvironment({"XAUTHORITY=" + file}));
            EXPECT_EQ(run.waitForExit(milliseconds(3000)), hosted ? 2 : 0);
            EXPECT_EQ(run.errorOutput(),
                      hosted ? "marevo: cannot reach the X display \"" + name +
                                   "\" to draw on its root window: " + reason + "\n"
                             : "marevo: cannot open display " + name + ": " + reason + "\n");
        }
    }
    // With the cookie it runs.
    Child run({saver}, name, saverEnvironment({"XAUTHORITY=" + ownFile}));
    EXPECT_FALSE(run.waitForExit(milliseconds(1500)).has_value()) << run.errorOutput();
}

// XAUTHORITY naming a device that never ends (/dev/zero): no saver spins
// in the connect; each ends on its own with one line, or on SIGTERM.
TEST_F(SaverOnAChangingDesktop, AnEndlessAuthorityFileMakesNoSaverSpin) {
    startScreen();
    PlainWindow daemonWindow(screen->display(), 0, 0, 640, 480, 0x808080);
    for (const bool hosted : {true, false}) {
        SCOPED_TRACE(hosted ? "hosted" : "own window");
        std::vector<std::string> command{saver};
        if (hosted) command.insert(command.end(), {"--window-id", daemonWindow.hexId()});
        Child run(command, screen->display(), saverEnvironment({"XAUTHORITY=/dev/zero"}));
        const auto ended = run.waitForExit(milliseconds(1500));
        if (!ended) {
            EXPECT_LT(processorTime(run.pid()), milliseconds(500)) << "it spins";
            kill(run.pid(), SIGTERM);
            EXPECT_TRUE(run.waitForExit(milliseconds(1000)).has_value())
                << "SIGTERM did not end it";
            continue;
        }
        const std::string text = run.errorOutput();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_NE(text.find("XAUTHORITY"), std::string::npos) << text;
        EXPECT_EQ(*ended, hosted ? 2 : 0) << text;
    }
}

// Under low limits on memory or descriptors: one true line and exit 2, no
// abort and no reason that blames the desktop. A limit it can run under
// lets it run (it is then ended by a key).
TEST_F(SaverOnAChangingDesktop, LowLimitsGiveOneTrueLine) {
    // The sanitizers reserve terabytes of address space, and probe memory
    // through a pipe of their own: under either limit they fail first.
    if (MAREVO_SANITIZED) GTEST_SKIP() << "the sanitizers cannot run under these limits";
    startScreen();
    PlainWindow daemonWindow(screen->display(), 0, 0, 640, 480, 0x808080);
    struct Limit {
        std::string shell;  // the ulimit
        std::string reason;
    };
    std::vector<Limit> limits;
    for (int megabytes : {28, 30, 32, 36})
        limits.push_back({"ulimit -v " + std::to_string(megabytes * 1000), "out of memory"});
    for (int descriptors : {4, 5})
        limits.push_back({"ulimit -n " + std::to_string(descriptors), "out of file descriptors"});
    int reported = 0;
    for (const Limit& limit : limits) {
        for (const bool hosted : {false, true}) {
            SCOPED_TRACE(limit.shell + (hosted ? ", hosted" : ", own window"));
            std::vector<std::string> command{"/bin/sh", "-c", limit.shell + " && exec \"$@\"", "sh",
                                             saver};
            if (hosted) command.insert(command.end(), {"--window-id", daemonWindow.hexId()});
            Child run(command, screen->display(), saverEnvironment());
            const auto ended = run.waitForExit(milliseconds(2000));
            const std::string text = run.errorOutput();
            if (!ended) continue;  // it runs under this limit
            // The dynamic loader's own failure, before any code of ours.
            if (*ended == 127 &&
                text.find("error while loading shared libraries") != std::string::npos)
                continue;
            EXPECT_EQ(*ended, 2) << text;
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
            EXPECT_EQ(text.rfind("marevo: ", 0), 0u) << text;
            EXPECT_NE(text.find(limit.reason), std::string::npos) << text;
            ++reported;
        }
    }
    EXPECT_GT(reported, 0) << "no limit made it end";
}

}  // namespace
}  // namespace desktop_test
