// What the end-to-end tests of marevo-idle share: marevo-idle started on a
// test's desktop (as root, or as the user nobody where the desktop's bus
// is nobody's), the saver it starts found among its children, the clients
// that hold the screen saver off, and the time from the idle moment to the
// first frame.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/line_child.h"

#include <chrono>
#include <string>
#include <vector>

namespace idle_test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// marevo-idle with its arguments; prefix runs it as another user
// (setpriv ...), its standard error goes to log.
struct IdleSetup {
    std::string program = MAREVO_IDLE_PROGRAM;
    std::vector<std::string> prefix;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<std::string> unset;
    std::string log;
};
ChildProcess startIdle(const IdleSetup& setup);

// The saver marevo-idle started (its child named marevo), other than
// `before`; -1 when none came within the time.
int waitForSaver(ChildProcess& idle, milliseconds limit, int before = -1);
// Whether no saver was started for the whole span (marevo-idle running).
bool noSaverFor(ChildProcess& idle, milliseconds span);
// Whether the process (not necessarily our child) ended within the time.
bool endedWithin(int pid, milliseconds limit);

std::string fileText(const std::string& path);
// The lines in which marevo-idle reported something about its saver.
std::vector<std::string> saverReports(const std::string& log);

// A client holding the screen saver off (idle_test_client.cpp): it holds it
// from ready() on, until release() or its end.
class Holder {
public:
    Holder(const std::vector<std::string>& prefix, const std::string& mode,
           const std::vector<std::string>& environment, const std::string& errorFile);
    bool ready() const { return client_.ready(); }
    // dbus-inhibit: UnInhibit; true once done.
    bool release() { return client_.request("uninhibit"); }
    // Ends the client (its connection goes with it).
    void end() { client_.end(); }

private:
    LineChild client_;
};

// The X server's screen-saver timeout in seconds, as a new client sees
// it; -1 when the display cannot be opened.
int screenSaverTimeout(const std::string& display);

// Closes the test's own connection to the screen (before its server is
// killed, which would end the test with Xlib's I/O error).
void closeConnection(void*& connection);

// One figure for the run's output: the test, what, and the value.
void report(const std::string& what, double value, const std::string& unit);

}  // namespace idle_test
