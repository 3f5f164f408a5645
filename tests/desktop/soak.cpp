// A long run of the saver with its own window on a desktop that keeps
// changing, not one of the suite's tests: Xorg with the dummy driver, window
// managers started and stopped (SIGTERM and SIGKILL by turns), the screen
// switched between sizes and monitors, and popups taking the focus. After
// every change it checks that the saver still runs and, within a second,
// covers every monitor; at the end a key must end it with 0. Prints the
// saver's resident memory and descriptors over the run.
//   desktop_soak [minutes] [log folder] [saver program]
#include "tests/support/child_process.h"
#include "tests/support/frame_view.h"
#include "tests/support/image_palette.h"
#include "tests/support/monitor_desktop.h"
#include "tests/support/window_managers.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long statusField(int pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

long descriptorsOf(int pid) {
    std::error_code error;
    long count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); ++it)
        ++count;
    return error ? -1 : count;
}

class Soak {
public:
    Soak(int minutes, std::string logDir, std::string program)
        : minutes_(minutes), logDir_(std::move(logDir)), program_(std::move(program)) {
        std::filesystem::create_directories(logDir_);
        for (std::uint32_t colour : convertedPalette(MAREVO_IMAGE_FILE)) palette_.insert(colour);
    }

    int run() {
        const std::string missing = missingMonitorDesktop(MAREVO_XORG, MAREVO_MONITORS_CONFIG);
        if (!missing.empty()) {
            std::printf("soak: %s\n", missing.c_str());
            return 1;
        }
        startMonitorDesktop(screen_, MAREVO_XORG, MAREVO_MONITORS_CONFIG, logDir_ + "/xorg.log");
        for (const char* mode : {"m1024 63.50 1024 1072 1176 1328 768 771 775 798 -hsync +vsync",
                                 "m1920 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync "
                                 "+vsync"}) {
            tool("xrandr --newmode " + std::string(mode));
            tool("xrandr --addmode DUMMY0 " + std::string(mode).substr(0, 5));
        }
        startSaver();
        const auto end = Clock::now() + std::chrono::minutes(minutes_);
        int step = 0;
        while (Clock::now() < end) {
            change(step++);
            check();
        }
        stopManager(false);
        tool("xdotool key space");
        const auto status = waitForExit(saver_, 2s);
        std::printf("soak: %d minutes, %d changes, %d managers started\n", minutes_, step,
                    managersStarted_);
        std::printf("soak: RSS first %ld kB, lowest %ld kB, highest %ld kB, last %ld kB\n",
                    rss_.front(), *std::min_element(rss_.begin(), rss_.end()),
                    *std::max_element(rss_.begin(), rss_.end()), rss_.back());
        std::printf("soak: descriptors first %ld, highest %ld, last %ld\n", fds_.front(),
                    *std::max_element(fds_.begin(), fds_.end()), fds_.back());
        std::printf("soak: covered within a second after %d of %d changes%s\n", covered_, checks_,
                    uncoveredAfter_.c_str());
        std::printf("soak: ended by itself %d times%s; the last key ended it with %d\n",
                    endedByItself_, endings_.c_str(), status.value_or(-1));
        stopVirtualScreen(screen_);
        return endedByItself_ == 0 && covered_ == checks_ && status == 0 ? 0 : 1;
    }

private:
    bool tool(const std::string& command) {
        const auto status = runProcess({"/bin/sh", "-c", command}, {"DISPLAY=" + screen_.name},
                                       logDir_ + "/tools.out", 10s);
        return status && *status == 0;
    }

    void startSaver() {
        tool("xdotool mousemove 200 200");
        saver_ = startProcess({program_}, {"DISPLAY=" + screen_.name, "WAYLAND_DISPLAY="},
                              logDir_ + "/saver.log");
        std::this_thread::sleep_for(2s);
        sample();
    }

    bool managerRuns() {
        return tool("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' && "
                    "xprop -id $(xprop -root _NET_SUPPORTING_WM_CHECK | sed 's/.*# //') "
                    "_NET_SUPPORTING_WM_CHECK | grep -q 'window id'");
    }

    void startManager(const WindowManager& manager) {
        const std::string home = logDir_ + "/home-" + manager.name;
        std::filesystem::create_directories(home);
        const std::vector<std::string> command = managerCommand(manager.command, home);
        const std::vector<std::string> environment{"DISPLAY=" + screen_.name, "HOME=" + home,
                                                   "XDG_CONFIG_HOME=" + home};
        manager_ = startProcess(command, environment, logDir_ + "/managers.log");
        const auto deadline = Clock::now() + 10s;
        while (!managerRuns() && Clock::now() < deadline) std::this_thread::sleep_for(50ms);
        if (!manager.compositor.empty())
            compositor_ = startProcess(manager.compositor, environment, logDir_ + "/managers.log");
        ++managersStarted_;
    }

    void stopManager(bool kill) {
        for (ChildProcess* child : {&compositor_, &manager_}) {
            if (child->pid < 0) continue;
            if (kill)
                killProcess(*child);
            else
                stopProcess(*child, 3s);
            child->pid = -1;
        }
    }

    // A window over the top-left corner that takes the focus, until the
    // next change.
    void popup() {
        popupDisplay_ = XOpenDisplay(screen_.name.c_str());
        if (!popupDisplay_) return;
        Display* display = popupDisplay_;
        XSetWindowAttributes attributes{};
        attributes.background_pixel = 0x00FF00;
        const Window window = XCreateWindow(display, DefaultRootWindow(display), 10, 10, 200, 120,
                                            0, CopyFromParent, InputOutput, CopyFromParent,
                                            CWBackPixel, &attributes);
        XMapRaised(display, window);
        XSync(display, False);
        const auto deadline = Clock::now() + 2s;
        XWindowAttributes state{};
        while (XGetWindowAttributes(display, window, &state) && state.map_state != IsViewable &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        if (state.map_state == IsViewable) {
            XRaiseWindow(display, window);
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
        }
        XSync(display, False);
    }

    void change(int step) {
        if (popupDisplay_) XCloseDisplay(popupDisplay_);
        popupDisplay_ = nullptr;
        static const char* sizes[] = {
            "xrandr -s 1024x768",
            "xrandr --output DUMMY0 --mode m1920 --fb 1920x1080",
            "xrandr --output DUMMY0 --mode 1280x720 --fb 2304x768 && xrandr --output DUMMY1 "
            "--mode 1024x768 --right-of DUMMY0",
            "xrandr --output DUMMY1 --off && xrandr --output DUMMY0 --mode 1280x720 --fb 1280x720",
        };
        switch (step % 4) {
            case 0:
                startManager(
                    windowManagers()[static_cast<std::size_t>(step / 4) % windowManagers().size()]);
                break;
            case 1:
                popup();
                break;
            case 2:
                // Shifted every round of managers, so that each meets every size.
                tool(sizes[static_cast<std::size_t>(step / 4 + step / 32) % 4]);
                break;
            case 3:
                stopManager(step / 4 % 2 == 1);
                break;
        }
        what_ = std::to_string(step) + "-" + std::to_string(step % 4);
    }

    void sample() {
        rss_.push_back(statusField(saver_.pid, "VmRSS"));
        fds_.push_back(descriptorsOf(saver_.pid));
    }

    bool coveredNow() {
        shot_ = captureScreen(screen_);
        const RgbImage& shot = shot_;
        for (const MonitorArea& area : activeMonitors(screen_)) {
            const FrameView view = examineFrame(cropToMonitor(shot, area), palette_, {2, 1});
            if (view.foreignPixels != 0 || view.litOutside != 0 || view.distinctColours <= 60)
                return false;
        }
        return true;
    }

    void check() {
        const auto deadline = Clock::now() + 1s;
        bool covered = coveredNow();
        while (!covered && Clock::now() < deadline) covered = coveredNow();
        std::this_thread::sleep_for(2s);
        if (const auto status = waitForExit(saver_, 0ms)) {
            ++endedByItself_;
            endings_ += " [after change " + what_ + ": " + std::to_string(status.value_or(-1)) +
                        "]";
            startSaver();
            return;
        }
        ++checks_;
        if (covered)
            ++covered_;
        else {
            uncoveredAfter_ += " [" + what_ + "]";
            writePng(shot_, logDir_ + "/uncovered-" + what_ + ".png");
        }
        sample();
    }

    int minutes_;
    std::string logDir_;
    std::string program_;
    std::set<std::uint32_t> palette_;
    VirtualScreen screen_;
    ChildProcess saver_, manager_, compositor_;
    Display* popupDisplay_ = nullptr;
    RgbImage shot_;
    std::vector<long> rss_, fds_;
    int checks_ = 0, covered_ = 0, endedByItself_ = 0, managersStarted_ = 0;
    std::string what_, endings_, uncoveredAfter_;
};

}  // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 15;
    const std::string logDir = argc > 2 ? argv[2] : "/tmp/marevo-soak";
    return Soak(minutes, logDir, argc > 3 ? argv[3] : MAREVO_PROGRAM).run();
}
