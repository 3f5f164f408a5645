#include "tests/support/wayland/mutter_input.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace {

constexpr int answerLimitMs = 5000;

// The compositor's session bus, from its environment.
std::string sessionBus(const WaylandDesktop& desktop) {
    const int pid = compositorPid(desktop);
    if (pid <= 0) return {};
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), {}};
    const std::string name = "DBUS_SESSION_BUS_ADDRESS=";
    std::size_t start = all.find(name);
    if (start == std::string::npos) return {};
    start += name.size();
    return all.substr(start, all.find('\0', start) - start);
}

}  // namespace

MutterInput::MutterInput(const WaylandDesktop& desktop, const std::string& helper,
                         const std::string& errorFile) {
    const std::string bus = sessionBus(desktop);
    const std::string program = copyForCompositorUser(desktop, helper);
    if (bus.empty() || program.empty()) return;
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0) return;
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        return;
    }
    ProcessSetup setup;
    setup.inputFrom = input[0];
    setup.outputTo = output[1];
    setup.errorFile = errorFile;
    helper_ =
        startProcess({programPath("setpriv"), "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                      programPath("env"), "DBUS_SESSION_BUS_ADDRESS=" + bus, program},
                     setup);
    close(input[0]);
    close(output[1]);
    toHelper_ = input[1];
    fromHelper_ = output[0];
    ready_ = answer() == "ready";
}

MutterInput::~MutterInput() {
    if (toHelper_ >= 0) close(toHelper_);  // the end of its input ends it
    if (!waitForExit(helper_, std::chrono::seconds(2))) killProcess(helper_);
    if (fromHelper_ >= 0) close(fromHelper_);
}

bool MutterInput::tap(std::uint32_t key) { return command("key " + std::to_string(key)); }

bool MutterInput::moveBy(int dx, int dy) {
    return command("move " + std::to_string(dx) + " " + std::to_string(dy));
}

bool MutterInput::command(const std::string& line) {
    if (!ready_) return false;
    const std::string text = line + "\n";
    if (write(toHelper_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return false;
    return answer() == "ok";
}

std::string MutterInput::answer() {
    std::string line;
    for (;;) {
        pollfd ready{fromHelper_, POLLIN, 0};
        if (poll(&ready, 1, answerLimitMs) != 1) return {};
        char c = 0;
        if (read(fromHelper_, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line += c;
    }
}
