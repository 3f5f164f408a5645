// The saver, started by fork and exec straight (no shell in between, so the
// saver is our child and a signal to us reaches it), and waited for.
#pragma once

#include <sys/types.h>

#include <string>

namespace idle {

class SaverProcess {
public:
    // Starts path with no arguments (the saver's "run it"); false with the
    // reason in error when it cannot be executed.
    bool start(const std::string& path, std::string& error);
    bool running() const { return pid_ > 0; }
    // After SIGCHLD: whether it has ended, and then one line when the end
    // was not a plain exit with 0 ("ended with status 3", "was killed by
    // SIGSEGV"), else empty.
    bool reap(std::string& report);
    // SIGTERM, and SIGKILL if it has not ended within grace milliseconds.
    void stop(int graceMs);

private:
    pid_t pid_ = -1;
};

// Why path (--saver) can never be started: a folder, or a file that is not
// executable; empty for one that can, for none given, and for one that is
// missing (a package being upgraded brings it back: each idle period says
// so and watching goes on).
std::string saverRefusal(const std::string& path);

// Ends the saver that is running, if any, within a second: for the moments
// when marevo-idle must end at once (the desktop went away).
void stopRunningSaver();

// Says why the desktop went away (one line), ends the saver, and exits 2.
[[noreturn]] void desktopLost(const std::string& why);

}  // namespace idle
