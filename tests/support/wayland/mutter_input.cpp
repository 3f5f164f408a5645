#include "tests/support/wayland/mutter_input.h"

#include <chrono>

namespace {

constexpr int answerLimitMs = 5000;

// The compositor's session bus, from its environment.
std::string sessionBus(const WaylandDesktop& desktop) {
    const int pid = compositorPid(desktop);
    return pid > 0 ? environmentOf(pid, "DBUS_SESSION_BUS_ADDRESS") : std::string();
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
