#include "daemon_session.h"

#include "tests/support/nobody.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace desktop_test {
namespace {

Display* asDisplay(void* connection) { return static_cast<Display*>(connection); }

}  // namespace

TemporaryFolder::TemporaryFolder(bool ownedByNobody) {
    char pattern[] = "/tmp/marevo-e2e-XXXXXX";
    // On failure path_ stays empty, which is how callers learn that there is no folder.
    if (!mkdtemp(pattern)) return;
    path_ = pattern;
    // mkdtemp makes the folder for its owner only; other users must be able to enter it and read
    // what is inside.
    chmod(path_.c_str(), 0755);
    if (ownedByNobody && !giveToNobody(path_)) path_.clear();
}

TemporaryFolder::~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool TemporaryFolder::write(const std::string& name, const std::string& text) const {
    const std::string file = path_ + "/" + name;
    {
        std::ofstream out(file);
        out << text;
        if (!out) return false;
    }
    // The file gets the folder's owner and group, so a program running as nobody can also change
    // what the test wrote for it.
    struct stat folder {};
    stat(path_.c_str(), &folder);
    return chown(file.c_str(), folder.st_uid, folder.st_gid) == 0;
}

StagedPackage::StagedPackage(const std::string& debFile) {
    const std::string dpkgDeb = findTool("dpkg-deb");
    if (root_.path().empty() || dpkgDeb.empty() || access(debFile.c_str(), R_OK) != 0) return;
    // With -x the files are unpacked below the folder, and neither the package's scripts nor its
    // database entry come into play.
    ready_ = runTool({dpkgDeb, "-x", debFile, root_.path()}, "") == 0;
}

// The user is changed before env starts, and env sets HOME for the command. As the command follows
// env directly, it may begin with further NAME=value words.
std::vector<std::string> asNobody(const std::string& home, std::vector<std::string> command) {
    std::vector<std::string> full{
        findTool("setpriv"), "--reuid=nobody", "--regid=nogroup", "--clear-groups", "env",
        "HOME=" + home};
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

// Processes whose parent has died become children of the test instead of init, which lets
// waitForDescendant collect their status.
void adoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

// Gives the exit code, or 128 plus the signal for a killed process, so SIGTERM (15) reads as 143.
// No value means that the time ran out or that another process collected the status.
std::optional<int> waitForDescendant(int pid, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        }
        // Not ours (yet): still its daemon's child, or already collected.
        if (done < 0 && errno == ECHILD &&
            access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0)
            return std::nullopt;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(milliseconds(2));
    }
}

// The program must equal the first word of the command line exactly, path included, and entry is
// one NAME=value pair. The first match in directory order wins; 0 means none.
int findProcess(const std::string& program, const std::string& entry) {
    const std::size_t equals = entry.find('=');
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        const std::string name = process.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(process.path() / "cmdline");
        std::string first;
        std::getline(in, first, '\0');
        const int pid = std::stoi(name);
        if (first == program &&
            environmentOf(pid, entry.substr(0, equals)) == entry.substr(equals + 1))
            return pid;
    }
    return 0;
}

// Tries a bind mount for real, since having the tool does not mean having the right to use it. The
// mount lives in the child's own namespace and vanishes with it.
bool privateMountsWork() {
    const std::string unshare = findTool("unshare");
    return !unshare.empty() && runTool({unshare, "--mount", "--propagation", "private", "mount",
                                        "--bind", "/tmp", "/tmp"},
                                       "") == 0;
}

PlainWindow::PlainWindow(const std::string& display, int x, int y, int width, int height,
                         std::uint32_t colour) {
    Display* connection = XOpenDisplay(display.c_str());
    connection_ = connection;
    if (!connection) return;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = colour;
    attributes.override_redirect = True;  // no window manager here anyway
    window_ =
        XCreateWindow(connection, DefaultRootWindow(connection), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow(connection, window_);
    // After this round trip the server has the window, so another client can be given its id.
    XSync(connection, False);
}

PlainWindow::~PlainWindow() {
    // Closing the connection also destroys the window, unless leaveOnScreen has changed that.
    if (connection_) XCloseDisplay(asDisplay(connection_));
}

std::string PlainWindow::hexId() const {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window_);
    return text;
}

void PlainWindow::destroy() {
    if (!connection_ || !window_) return;
    XDestroyWindow(asDisplay(connection_), window_);
    XSync(asDisplay(connection_), False);
    // A second call now does nothing, and propertyCount answers -1.
    window_ = 0;
}

void PlainWindow::leaveOnScreen() {
    if (!connection_) return;
    // The server keeps the window after the connection closes. Clearing connection_ then stops the
    // destructor from closing it twice, while window_ stays so that hexId still names the window.
    XSetCloseDownMode(asDisplay(connection_), RetainPermanent);
    XCloseDisplay(asDisplay(connection_));
    connection_ = nullptr;
}

int PlainWindow::propertyCount() const {
    // -1 tells a missing window from one without properties, which gives 0.
    if (!connection_ || !window_) return -1;
    int count = 0;
    if (Atom* atoms = XListProperties(asDisplay(connection_), window_, &count)) XFree(atoms);
    return count;
}

// A zombie counts as gone, since it runs no more code. The waitpid call collects the process if it
// is a child of the test, so its status is lost to a later waitForDescendant.
bool goneWithin(int pid, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int status = 0;
        waitpid(pid, &status, WNOHANG);
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        // The state follows the command name in parentheses, and the name may itself hold spaces
        // and parentheses. In "42 (a) b) Z 1" only the last one leads to " Z ".
        const std::size_t close = text.rfind(')');
        if (!stat || close == std::string::npos || text.compare(close + 1, 3, " Z ") == 0)
            return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
}

// Lets a test send a signal only once the program has its handler. SigCgt is a hexadecimal mask
// with signal n at bit n - 1: SIGTERM (15) is bit 14, 0x4000.
bool waitForSignalHandler(int pid, int signal, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigCgt:", 0) == 0 &&
                (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0)
                return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
}

bool keyboardGrabbable(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return false;
    // Only a real grab shows whether another client holds the keyboard, so it is taken for a
    // moment and given back.
    const int result = XGrabKeyboard(connection, DefaultRootWindow(connection), False,
                                     GrabModeAsync, GrabModeAsync, CurrentTime);
    XUngrabKeyboard(connection, CurrentTime);
    XCloseDisplay(connection);
    return result == GrabSuccess;
}

// Gives one entry for each child of the root, from the bottom of the stack to the top. A window
// without a class gives an empty text, so the size still counts windows.
std::vector<std::string> topLevelClasses(const std::string& display) {
    std::vector<std::string> classes;
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return classes;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XClassHint hint{};
            if (XGetClassHint(connection, children[i], &hint)) {
                classes.push_back(hint.res_class ? hint.res_class : "");
                XFree(hint.res_name);
                XFree(hint.res_class);
            } else {
                classes.push_back("");
            }
        }
        XFree(children);
    }
    XCloseDisplay(connection);
    return classes;
}

FittedFrame examineFittedFrame(const RgbImage& shot, int windowX, int windowY, int windowWidth,
                               int windowHeight, const std::set<std::uint32_t>& palette) {
    // As large as fits, centred (the host's rule for a 640 x 480 frame).
    int width = windowWidth;
    int height = windowHeight;
    // Cross-multiplied to compare the shapes without fractions, in long long against overflow. A
    // 1280 x 720 window gives 614400 >= 460800, so the height limits: width (460800 + 240) / 480 =
    // 960 and left 160. Adding half the divisor rounds to the nearest pixel.
    if (static_cast<long long>(windowWidth) * 480 >= static_cast<long long>(windowHeight) * 640)
        width = static_cast<int>((static_cast<long long>(windowHeight) * 640 + 240) / 480);
    else
        height = static_cast<int>((static_cast<long long>(windowWidth) * 480 + 320) / 640);
    const int left = windowX + (windowWidth - width) / 2;
    const int top = windowY + (windowHeight - height) / 2;
    // Pixels within 4 of the frame's edge count neither as bar nor as frame, so a small difference
    // in rounding or blending there does not matter. With left 160 and width 960, bars are x < 156
    // and x >= 1124, and the frame is 164 to 1115.
    const int margin = 4;
    FittedFrame result;
    std::set<std::uint32_t> seen;
    for (int y = windowY; y < windowY + windowHeight; ++y) {
        for (int x = windowX; x < windowX + windowWidth; ++x) {
            const std::uint32_t colour = shot.at(x, y);
            const bool outside = x < left - margin || x >= left + width + margin ||
                                 y < top - margin || y >= top + height + margin;
            const bool inside = x >= left + margin && x < left + width - margin &&
                                y >= top + margin && y < top + height - margin;
            if (outside) {
                result.litBarPixels += colour != 0;
            } else if (inside) {
                ++result.framePixels;
                seen.insert(colour);
                result.pixelsOutsidePalette += palette.count(colour) == 0;
                result.litFramePixels += colour != 0;
            }
        }
    }
    result.distinctColours = seen.size();
    return result;
}

// Compares the same coordinates in both images, so the rectangle must lie within each of them. A
// pixel counts once however far its colours are apart.
int differingPixels(const RgbImage& a, const RgbImage& b, int x, int y, int width, int height) {
    int count = 0;
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            count += a.at(column, row) != b.at(column, row);
    return count;
}

}  // namespace desktop_test
