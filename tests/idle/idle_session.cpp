#include "tests/idle/idle_session.h"

#include "tests/support/wayland/wayland_desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// After gtest, whose names Xlib's macros (None, Bool) would break.
#include <X11/Xlib.h>

namespace idle_test {

ChildProcess startIdle(const IdleSetup& setup) {
    std::vector<std::string> command = setup.prefix;
    command.push_back(setup.program);
    command.insert(command.end(), setup.arguments.begin(), setup.arguments.end());
    ProcessSetup process;
    process.environment = setup.environment;
    process.environment.push_back("LSAN_OPTIONS=suppressions=" MAREVO_LEAK_SUPPRESSIONS);
    process.unset = setup.unset;
    process.outputFile = setup.log;
    return startProcess(command, process);
}

int waitForSaver(ChildProcess& idle, milliseconds limit, int before) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline && isRunning(idle)) {
        const int saver = descendantNamed(idle.pid, "marevo");
        if (saver > 0 && saver != before && !processEnded(saver)) return saver;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return -1;
}

bool noSaverFor(ChildProcess& idle, milliseconds span) {
    const auto deadline = Clock::now() + span;
    while (Clock::now() < deadline) {
        if (!isRunning(idle) || descendantNamed(idle.pid, "marevo") > 0) return false;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
}

bool endedWithin(int pid, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!processEnded(pid)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> saverReports(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream text(fileText(log));
    for (std::string line; std::getline(text, line);)
        if (line.find("marevo-idle:") != std::string::npos &&
            line.find("saver") != std::string::npos)
            lines.push_back(line);
    return lines;
}

namespace {

std::vector<std::string> withClient(std::vector<std::string> prefix, const std::string& mode) {
    prefix.insert(prefix.end(), {MAREVO_IDLE_CLIENT, mode});
    return prefix;
}

}  // namespace

Holder::Holder(const std::vector<std::string>& prefix, const std::string& mode,
               const std::vector<std::string>& environment, const std::string& errorFile)
    : client_(withClient(prefix, mode), environment, errorFile, std::chrono::seconds(10)) {}

int screenSaverTimeout(const std::string& name) {
    Display* display = XOpenDisplay(name.c_str());
    if (display == nullptr) return -1;
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    XCloseDisplay(display);
    return timeout;
}

void closeConnection(void*& connection) {
    if (connection) XCloseDisplay(static_cast<Display*>(connection));
    connection = nullptr;
}

void report(const std::string& what, double value, const std::string& unit) {
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::printf("[figure] %s: %s %.1f %s\n", test.c_str(), what.c_str(), value, unit.c_str());
    testing::Test::RecordProperty(what, std::to_string(value) + " " + unit);
}

}  // namespace idle_test
