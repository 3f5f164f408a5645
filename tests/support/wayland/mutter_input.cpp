#include "tests/support/wayland/mutter_input.h"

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
    helper_.emplace(std::vector<std::string>{programPath("setpriv"), "--reuid=nobody",
                                             "--regid=nogroup", "--clear-groups",
                                             programPath("env"),
                                             "DBUS_SESSION_BUS_ADDRESS=" + bus, program},
                    std::vector<std::string>{}, errorFile, std::chrono::milliseconds(answerLimitMs));
}

bool MutterInput::tap(std::uint32_t key) {
    return helper_ && helper_->request("key " + std::to_string(key));
}

bool MutterInput::moveBy(int dx, int dy) {
    return helper_ && helper_->request("move " + std::to_string(dx) + " " + std::to_string(dy));
}
