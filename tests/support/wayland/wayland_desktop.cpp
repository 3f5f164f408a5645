#include "tests/support/wayland/wayland_desktop.h"

#include "tests/support/nobody.h"

#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto startLimit = 20s;  // mutter and kwin take seconds under load

// mkdir's mode is cut down by the umask (0755 under umask 0077 becomes 0700), so chmod sets it
// again exactly. A folder that already exists counts as a failure.
bool makeFolder(const std::string& path, mode_t mode, bool ownedByNobody) {
    if (mkdir(path.c_str(), mode) != 0 || chmod(path.c_str(), mode) != 0) return false;
    return !ownedByNobody || giveToNobody(path);
}

// One string with three uses: the program to look up, the stem of the log file's name, and the
// command name that compositorPid searches for in /proc.
const char* nameOf(Compositor kind) {
    switch (kind) {
        case Compositor::sway:
            return "sway";
        case Compositor::mutter:
            return "mutter";
        case Compositor::kwin:
            return "kwin_wayland";
    }
    return "";
}

// The socket sway chose in our runtime folder ("wayland-N"), and its IPC
// socket; empty until they exist.
void findSwaySockets(WaylandDesktop& desktop) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(desktop.runtimeDir, ignored)) {
        const std::string name = entry.path().filename().string();
        // Beside the socket "wayland-1" lies its lock file "wayland-1.lock"; without the extension
        // test the lock's name could end up as the socket.
        if (name.rfind("wayland-", 0) == 0 && entry.path().extension() != ".lock")
            desktop.socket = name;
        if (name.rfind("sway-ipc.", 0) == 0) desktop.swaySocket = entry.path().string();
    }
}

// Whether a client can connect and get an answer.
bool acceptsClients(const WaylandDesktop& desktop) {
    // The empty name is tested first because socketPath would then give the runtime folder itself,
    // which does exist.
    if (desktop.socket.empty() || !fs::exists(socketPath(desktop))) return false;
    wl_display* display = wl_display_connect(socketPath(desktop).c_str());
    if (display == nullptr) return false;
    // A connection alone only shows that the socket is listening; the roundtrip returns -1 unless
    // the compositor really handles a request.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_display_disconnect(display);
    return answered;
}

// The first output is pinned at 0 0 so that addOutput can place the next one by adding x and
// width.
std::string swayConfiguration(const DesktopShape& shape) {
    // Xwayland only when asked: it takes the lowest free X display, shared
    // by parallel tests. The pointer stays visible: hiding it is the saver's job.
    std::ostringstream text;
    text << (shape.withXwayland ? "xwayland force\n" : "xwayland disable\n")
         << "output HEADLESS-1 mode " << shape.width << "x" << shape.height << " position 0 0\n";
    return text.str();
}

// The second output's size where the compositor lets us choose it.
constexpr int secondWidth = 1024, secondHeight = 768;

std::vector<std::string> compositorCommand(WaylandDesktop& desktop, const DesktopShape& shape) {
    const std::string size = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    const std::string secondSize = std::to_string(secondWidth) + "x" + std::to_string(secondHeight);
    switch (desktop.kind) {
        case Compositor::sway: {
            const std::string config = desktop.folder + "/sway.conf";
            std::ofstream(config) << swayConfiguration(shape);
            chmod(config.c_str(), 0644);
            return {"env",
                    "WLR_BACKENDS=headless",
                    "WLR_LIBINPUT_NO_DEVICES=1",
                    "WLR_RENDERER=pixman",
                    programPath("sway"),
                    "-c",
                    config};
        }
        case Compositor::mutter: {
            desktop.socket = "marevo-mutter";
            std::vector<std::string> command = {programPath("dbus-run-session"),
                                                "--",
                                                programPath("mutter"),
                                                "--headless",
                                                "--wayland",
                                                "--no-x11",
                                                "--virtual-monitor",
                                                size,
                                                "--wayland-display=" + desktop.socket};
            if (shape.twoOutputs) command.insert(command.end(), {"--virtual-monitor", secondSize});
            return command;
        }
        case Compositor::kwin: {
            // The installed binary carries a file capability (cap_sys_resource)
            // that a container's bounding set may lack, and then cannot be
            // executed; a plain copy runs. Its name must stay kwin_wayland for
            // kwin to load its own Qt platform.
            const std::string copy = copyForCompositorUser(desktop, programPath("kwin_wayland"));
            desktop.socket = "marevo-kwin";
            return {programPath("dbus-run-session"),
                    "--",
                    copy,
                    "--virtual",
                    "--width",
                    std::to_string(shape.width),
                    "--height",
                    std::to_string(shape.height),
                    "--output-count",
                    shape.twoOutputs ? "2" : "1",
                    "--socket",
                    desktop.socket,
                    "--no-lockscreen",
                    "--no-global-shortcuts"};
        }
    }
    return {};
}

// The kernel lists here only children forked by the main thread of pid. A process that is gone
// gives an empty list.
std::vector<int> childrenOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<int> children;
    for (int child = 0; in >> child;) children.push_back(child);
    return children;
}

// The kernel cuts this name to 15 characters, so a longer name would never compare equal;
// "kwin_wayland" has 12.
std::string commandName(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Reads up to the end instead of asking for the size, because files in /proc report a size of 0. A
// file that cannot be opened gives an empty string.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The display of the Xwayland that our sway started (wlroots starts it
// through a second fork, so it is no child of sway): the Xwayland whose
// environment has our runtime folder; empty until it listens.
std::string xwaylandDisplay(const WaylandDesktop& desktop) {
    // Entries in environ end with a NUL byte. Including it makes the whole value match, so
    // ".../runtime" is not found inside ".../runtime2".
    const std::string ours = std::string("XDG_RUNTIME_DIR=") + desktop.runtimeDir + '\0';
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
        const std::string pid = entry.path().filename().string();
        // Keeps entries such as "self" and "meminfo" away from std::stoi, which would throw on
        // them.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        if (commandName(std::stoi(pid)) != "Xwayland") continue;
        if (fileText("/proc/" + pid + "/environ").find(ours) == std::string::npos) continue;
        std::istringstream arguments(fileText("/proc/" + pid + "/cmdline"));
        for (std::string argument; std::getline(arguments, argument, '\0');) {
            // The display is the argument that starts with a colon: ":1" is returned once
            // /tmp/.X11-unix/X1 exists. Until then the search goes on and the caller asks again at
            // its next poll.
            if (argument.size() > 1 && argument[0] == ':' &&
                fs::exists("/tmp/.X11-unix/X" + argument.substr(1)))
                return argument;
        }
    }
    return {};
}

// Xwayland lets in its own user only; the tests' clients run as root.
bool openToRoot(const WaylandDesktop& desktop) {
    // xhost has to connect as nobody, the user Xwayland already admits, in order to add root to
    // the list. A missing or nonzero status means not yet, and the start loop tries again.
    const auto status = runProcess({programPath("setpriv"), "--reuid=nobody", "--regid=nogroup",
                                    "--clear-groups", programPath("xhost"), "+si:localuser:root"},
                                   {"DISPLAY=" + desktop.xDisplay}, desktop.log + ".tools", 10s);
    return status && *status == 0;
}

}  // namespace

std::string programPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // The system folders come last, so PATH wins, yet tools in sbin are found even when PATH is
    // unset. In that case the list begins with a colon, and its empty first entry is skipped
    // below.
    std::string folders = std::string(path ? path : "") + ":/usr/sbin:/usr/bin:/sbin:/bin";
    std::istringstream list(folders);
    for (std::string folder; std::getline(list, folder, ':');) {
        if (folder.empty()) continue;
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

std::string copyForCompositorUser(const WaylandDesktop& desktop, const std::string& program) {
    const std::string copy = desktop.folder + "/bin/" + fs::path(program).filename().string();
    std::error_code error;
    if (fs::exists(copy, error)) return copy;  // made before, perhaps running
    fs::create_directories(desktop.folder + "/bin", error);
    fs::copy_file(program, copy, error);
    if (error || chmod(copy.c_str(), 0755) != 0) return {};
    return copy;
}

// Reports the first obstacle only. The root check comes last, so a missing program is named even
// to an ordinary user.
std::string missingCompositor(Compositor kind) {
    if (programPath("setpriv").empty()) return "setpriv (util-linux) is missing";
    if (programPath(nameOf(kind)).empty()) return std::string(nameOf(kind)) + " is not installed";
    if (kind == Compositor::sway) {
        for (const char* tool : {"swaymsg", "grim"})
            if (programPath(tool).empty()) return std::string(tool) + " is not installed";
    } else if (programPath("dbus-run-session").empty()) {
        return "dbus-run-session (dbus) is missing";
    }
    if (geteuid() != 0) return "the compositor is run as the user nobody, which needs root";
    return {};
}

std::string socketPath(const WaylandDesktop& desktop) {
    return desktop.runtimeDir + "/" + desktop.socket;
}

// On mutter and kwin SWAYSOCK is passed with an empty value, as only the sway scan fills
// swaySocket.
std::vector<std::string> clientEnvironment(const WaylandDesktop& desktop) {
    return {"WAYLAND_DISPLAY=" + desktop.socket, "XDG_RUNTIME_DIR=" + desktop.runtimeDir,
            "SWAYSOCK=" + desktop.swaySocket};
}

void startWaylandDesktop(WaylandDesktop& desktop, Compositor kind, const DesktopShape& shape,
                         const std::string& logDir) {
    desktop.kind = kind;
    char pattern[] = "/tmp/marevo-wayland-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    desktop.folder = pattern;
    chmod(desktop.folder.c_str(), 0755);
    desktop.runtimeDir = desktop.folder + "/runtime";
    const std::string home = desktop.folder + "/home";
    if (!makeFolder(desktop.runtimeDir, 0700, true) || !makeFolder(home, 0755, true))
        throw std::runtime_error("cannot make the folders for nobody in " + desktop.folder);

    std::vector<std::string> command = {
        programPath("setpriv"), "--reuid=nobody",
        "--regid=nogroup",      "--clear-groups",
        programPath("env"),     "-i",
        "HOME=" + home,         "XDG_RUNTIME_DIR=" + desktop.runtimeDir,
        "PATH=/usr/bin:/bin",
        // No GVfs daemons and no accessibility bus on the compositor's bus:
        // the compositor needs neither, and GVfs's FUSE mount outlived the
        // desktop in its runtime folder, one a test.
        "GIO_USE_VFS=local",    "NO_AT_BRIDGE=1"};
    const std::vector<std::string> compositor = compositorCommand(desktop, shape);
    command.insert(command.end(), compositor.begin(), compositor.end());
    desktop.log = logDir + "/" + nameOf(kind) + ".log";
    desktop.server = startProcess(command, {}, desktop.log);

    const auto deadline = std::chrono::steady_clock::now() + startLimit;
    while (std::chrono::steady_clock::now() < deadline && isRunning(desktop.server)) {
        if (kind == Compositor::sway) findSwaySockets(desktop);
        const bool ipcReady = kind != Compositor::sway || !desktop.swaySocket.empty();
        if (shape.withXwayland && desktop.xDisplay.empty())
            desktop.xDisplay = xwaylandDisplay(desktop);
        const bool xReady =
            !shape.withXwayland || (!desktop.xDisplay.empty() && openToRoot(desktop));
        if (ipcReady && xReady && acceptsClients(desktop)) {
            desktop.outputs = {
                {kind == Compositor::sway ? "HEADLESS-1" : "", 0, 0, shape.width, shape.height}};
            if (!shape.twoOutputs) return;
            if (kind == Compositor::sway) {
                if (addOutput(desktop, secondWidth, secondHeight)) return;
                throw std::runtime_error("sway made no second output; see " + desktop.log);
            }
            const bool sameSize = kind == Compositor::kwin;
            desktop.outputs.push_back({"", shape.width, 0, sameSize ? shape.width : secondWidth,
                                       sameSize ? shape.height : secondHeight});
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error(std::string(nameOf(kind)) + " did not accept clients; see " +
                             desktop.log);
}

void stopWaylandDesktop(WaylandDesktop& desktop) {
    // A pid of 0 must not get through: kill with 0 signals the caller's own process group, which
    // is the test itself.
    if (desktop.server.pid > 0) {
        // Its own process group: dbus-run-session, the bus and the compositor.
        const pid_t group = desktop.server.pid;
        kill(-group, SIGTERM);
        if (!waitForExit(desktop.server, 3s)) killProcess(desktop.server);
        // The leader may have ended while others in its group ignored SIGTERM; this takes those
        // that remain.
        kill(-group, SIGKILL);
    }
    if (!desktop.folder.empty()) {
        std::error_code ignored;
        fs::remove_all(desktop.folder, ignored);
        // Makes a second call skip the removal.
        desktop.folder.clear();
    }
}

bool addOutput(WaylandDesktop& desktop, int width, int height) {
    if (desktop.kind != Compositor::sway) return false;
    int right = 0;
    // Finds the right edge of the layout: outputs 1280 wide at x = 0 and 1024 wide at x = 1280
    // give 2304.
    for (const OutputArea& output : desktop.outputs)
        right = std::max(right, output.x + output.width);
    // Follows sway's numbering of headless outputs: with one output recorded, the new one is
    // HEADLESS-2. The list must therefore hold each output created so far.
    const std::string name = "HEADLESS-" + std::to_string(desktop.outputs.size() + 1);
    if (!runClientTool(desktop, {programPath("swaymsg"), "create_output"})) return false;
    if (!runClientTool(desktop, {programPath("swaymsg"), "output", name, "mode",
                                 std::to_string(width) + "x" + std::to_string(height), "position",
                                 std::to_string(right), "0"}))
        return false;
    desktop.outputs.push_back({name, right, 0, width, height});
    return true;
}

int compositorPid(const WaylandDesktop& desktop) {
    if (desktop.server.pid <= 0) return -1;
    if (desktop.kind == Compositor::sway) return desktop.server.pid;
    return descendantNamed(desktop.server.pid, nameOf(desktop.kind));
}

int descendantNamed(int pid, const std::string& name) {
    // Starts with the children, so pid itself is never the answer, even if its name matches. The
    // pending list is used as a stack, which searches one branch to its end before the next.
    std::vector<int> pending = childrenOf(pid);
    while (!pending.empty()) {
        const int next = pending.back();
        pending.pop_back();
        if (commandName(next) == name) return next;
        const std::vector<int> more = childrenOf(next);
        pending.insert(pending.end(), more.begin(), more.end());
    }
    return -1;
}

bool processEnded(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return true;
    // "pid (name) state ...": the name may hold spaces and parentheses.
    const std::size_t close = stat.rfind(')');
    // The state letter stands two places after the last parenthesis: in "42 (sh) Z 1" that is
    // index 6, and index 8 holds Z, a zombie. A line too short to hold a state counts as ended.
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

bool runClientTool(const WaylandDesktop& desktop, const std::vector<std::string>& argv,
                   std::chrono::milliseconds limit) {
    // The tools' output goes to a file of its own, such as sway.log.tools, apart from what the
    // compositor prints.
    const auto status = runProcess(argv, clientEnvironment(desktop), desktop.log + ".tools", limit);
    return status && *status == 0;
}

RgbImage captureOutput(const WaylandDesktop& desktop, const std::string& output, double scale) {
    RgbImage image;
    const std::string file = desktop.folder + "/" + output + ".png";
    std::vector<std::string> command = {programPath("grim"), "-o", output};
    if (scale > 0) command.insert(command.end(), {"-s", std::to_string(scale)});
    command.push_back(file);
    if (!runClientTool(desktop, command)) return image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return image;
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&png);
        return image;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint32_t>(bytes[3 * i] << 16 | bytes[3 * i + 1] << 8 |
                                                     bytes[3 * i + 2]);
    return image;
}
