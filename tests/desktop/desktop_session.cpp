#include "desktop_session.h"

#include <X11/Xlib.h>
#include <png.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace desktop_test {
namespace {

std::vector<std::string> environmentWith(const std::string& display,
                                         const std::vector<std::string>& extra) {
    auto replaced = [&](const std::string& text) {
        if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0) return true;
        for (const std::string& entry : extra)
            if (text.compare(0, entry.find('=') + 1, entry, 0, entry.find('=') + 1) == 0) return true;
        return false;
    };
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry)
        if (!replaced(*entry)) result.push_back(*entry);
    if (!display.empty()) result.push_back("DISPLAY=" + display);
    for (const std::string& entry : extra) result.push_back(entry);
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

int spawn(std::vector<std::string> command, std::vector<std::string> environment,
          const posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv = pointers(command);
    std::vector<char*> envp = pointers(environment);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::optional<int> reap(int pid, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return exitCodeOf(status);
        if (done < 0) return -1;
        if (Clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

void stop(int pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!reap(pid, milliseconds(2000))) {
        kill(pid, SIGKILL);
        reap(pid, milliseconds(2000));
    }
}

Display* asDisplay(void* connection) { return static_cast<Display*>(connection); }

}  // namespace

std::string findTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

XvfbScreen::XvfbScreen(int width, int height) {
    const std::string xvfb = findTool("Xvfb");
    if (xvfb.empty()) return;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -displayfd: Xvfb takes a free display number and writes it once it
    // accepts clients. -noreset keeps the pointer where the tests put it
    // when a tool disconnects.
    pid_ = spawn({xvfb, "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", screen,
                  "-nolisten", "tcp", "-noreset"},
                 environmentWith("", {}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string number;
    char c;
    while (pid_ > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeEnds[0]);
    if (!number.empty()) display_ = ":" + number;
}

XvfbScreen::~XvfbScreen() { stop(pid_); }

Child::Child(const std::vector<std::string>& command, const std::string& display,
             const std::vector<std::string>& extraEnvironment) {
    char pattern[] = "/tmp/marevo-e2e-stderr-XXXXXX";
    const int file = mkstemp(pattern);
    if (file >= 0) close(file);
    errorFile_ = pattern;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile_.c_str(), O_WRONLY | O_TRUNC, 0);
    pid_ = spawn(command, environmentWith(display, extraEnvironment), &actions);
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
    if (!exitCode_) stop(pid_);
    std::remove(errorFile_.c_str());
}

std::optional<int> Child::waitForExit(milliseconds limit) {
    if (!exitCode_ && pid_ > 0) exitCode_ = reap(pid_, limit);
    return exitCode_;
}

bool Child::running() { return pid_ > 0 && !waitForExit(milliseconds(0)); }

std::string Child::errorOutput() const {
    std::ifstream in(errorFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int runTool(const std::vector<std::string>& command, const std::string& display) {
    Child tool(command, display);
    return tool.waitForExit(milliseconds(10000)).value_or(-1);
}

WindowWatch::WindowWatch(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    connection_ = connection;
    if (!connection) return;
    XSelectInput(connection, DefaultRootWindow(connection), SubstructureNotifyMask);
    XSync(connection, False);
}

WindowWatch::~WindowWatch() {
    if (connection_) XCloseDisplay(asDisplay(connection_));
}

void WindowWatch::drain(milliseconds limit, bool untilMapped) {
    Display* connection = asDisplay(connection_);
    if (!connection) return;
    const auto deadline = Clock::now() + limit;
    const int before = mapped_;
    for (;;) {
        while (XPending(connection)) {
            XEvent event;
            XNextEvent(connection, &event);
            if (event.type == CreateNotify) ++created_;
            if (event.type == MapNotify) ++mapped_;
        }
        if ((untilMapped && mapped_ > before) || Clock::now() >= deadline) return;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

bool WindowWatch::waitForMappedWindow(milliseconds limit) {
    const int before = mapped_;
    drain(limit, true);
    return mapped_ > before;
}

int WindowWatch::windowsCreated() {
    drain(milliseconds(0), false);
    return created_;
}

std::optional<Screenshot> takeScreenshot(const std::string& display, const std::string& file) {
    const std::string import = findTool("import");
    if (import.empty() || runTool({import, "-window", "root", "png24:" + file}, display) != 0)
        return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return std::nullopt;
    Screenshot shot;
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height);
    for (std::size_t i = 0; i < shot.rgb.size(); ++i)
        shot.rgb[i] = (std::uint32_t{bytes[3 * i]} << 16) | (std::uint32_t{bytes[3 * i + 1]} << 8) |
                      bytes[3 * i + 2];
    return shot;
}

}  // namespace desktop_test
