#include "idle/saver_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace idle {

namespace {

// The running saver, for stopRunningSaver.
pid_t runningSaver = -1;

// Waits up to limitMs for the child to end; true (and reaped) if it did.
bool ended(pid_t pid, int limitMs, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid || (got < 0 && errno != EINTR)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // SIGCHLD is blocked (it comes through the signal descriptor): a
        // short nap between looks, only while a saver is being stopped.
        poll(nullptr, 0, 5);
    }
}

void stopChild(pid_t pid, int graceMs) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    if (!ended(pid, graceMs, status)) {
        kill(pid, SIGKILL);
        ended(pid, 1000, status);
    }
}

}  // namespace

std::string saverRefusal(const std::string& path) {
    struct stat seen {};
    if (path.empty() || stat(path.c_str(), &seen) != 0) return {};
    if (S_ISDIR(seen.st_mode)) return "--saver " + path + " is a folder, not a program";
    if (access(path.c_str(), X_OK) != 0) return "--saver " + path + " is not executable";
    return {};
}

bool SaverProcess::start(const std::string& path, std::string& error) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (pid == 0) {
        // The signals this process takes through its descriptor are blocked
        // here; the saver gets them as usual.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const char* argv[] = {path.c_str(), nullptr};
        execv(path.c_str(), const_cast<char* const*>(argv));
        const int why = errno;
        [[maybe_unused]] const auto written = write(report[1], &why, sizeof why);
        _exit(127);
    }
    close(report[1]);
    int why = 0;
    ssize_t got;
    do got = read(report[0], &why, sizeof why);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof why)) {
        int status = 0;
        waitpid(pid, &status, 0);
        error = std::strerror(why);
        return false;
    }
    pid_ = pid;
    runningSaver = pid;
    return true;
}

bool SaverProcess::reap(std::string& report) {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == 0 || (got < 0 && errno == EINTR)) return false;
    pid_ = -1;
    runningSaver = -1;
    report.clear();
    if (got < 0) return true;
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        const char* name = sigabbrev_np(signal);
        report = std::string("was killed by ") +
                 (name ? std::string("SIG") + name : "signal " + std::to_string(signal));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        report = "ended with status " + std::to_string(WEXITSTATUS(status));
    }
    return true;
}

void SaverProcess::stop(int graceMs) {
    stopChild(pid_, graceMs);
    pid_ = -1;
    runningSaver = -1;
}

void stopRunningSaver() {
    stopChild(runningSaver, 500);
    runningSaver = -1;
}

void desktopLost(const std::string& why) {
    std::fprintf(stderr, "marevo-idle: %s\n", why.c_str());
    stopRunningSaver();
    std::_Exit(2);
}

}  // namespace idle
