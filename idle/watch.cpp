#include "idle/watch.h"

#include "idle/idle_source.h"
#include "idle/install.h"
#include "idle/other_savers.h"
#include "idle/saver_process.h"
#include "idle/session_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace idle {

namespace {

constexpr int defaultTimeout = 300;
constexpr int saverGraceMs = 500;  // SIGTERM to the saver, then SIGKILL

void say(const std::string& line) { std::fprintf(stderr, "marevo-idle: %s\n", line.c_str()); }

// The first idle source the session offers: the compositor's protocols,
// GNOME's idle monitor, the X server's timer. why collects the reasons.
std::unique_ptr<IdleSource> openSource(SessionBus* bus, int timeout, std::string& why,
                                       std::string* probed = nullptr) {
    std::string reason;
    std::vector<std::string> reasons;
    if (auto source = openWaylandIdle(timeout, reason)) return source;
    reasons.push_back(reason);
    if (bus != nullptr) {
        if (auto source = openMutterIdle(*bus, timeout, reason)) return source;
        reasons.push_back(reason);
    } else {
        reasons.push_back("no session bus");
    }
    if (probed != nullptr) {
        *probed = probeX11Idle(reason);
        if (!probed->empty()) return nullptr;
    } else if (auto source = openX11Idle(timeout, reason)) {
        return source;
    }
    reasons.push_back(reason);
    why = "no idle source here (";
    for (std::size_t i = 0; i < reasons.size(); ++i) why += (i ? "; " : "") + reasons[i];
    why += ")";
    return nullptr;
}

// A program's whole standard output, run straight (no shell); empty when
// it cannot run or fails.
std::string outputOf(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(out[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "";
}

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace

std::string defaultSaver() {
    const std::string own = ownPath();
    const std::string beside = own.substr(0, own.rfind('/') + 1) + "marevo";
    if (!own.empty() && executable(beside)) return beside;
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/usr/games");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && executable(folder + "/marevo")) return folder + "/marevo";
    return beside;
}

int desktopTimeout(SessionBus* bus) {
    // GNOME's setting counts on GNOME only (other desktops may have its
    // schemas installed too).
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    const bool gnome = (desktop && std::strstr(desktop, "GNOME")) ||
                       (bus && bus->hasOwner("org.gnome.Mutter.IdleMonitor"));
    if (!gnome) return defaultTimeout;
    const std::string text =
        outputOf({"gsettings", "get", "org.gnome.desktop.session", "idle-delay"});
    const std::size_t digits = text.find_last_of("0123456789");
    if (digits == std::string::npos) return defaultTimeout;
    const std::size_t start = text.find_last_not_of("0123456789", digits) + 1;
    return timeoutBeforeBlank(std::atoi(text.substr(start, digits - start + 1).c_str()));
}

std::vector<std::string> describeSession() {
    std::vector<std::string> lines;
    std::string why;
    std::unique_ptr<SessionBus> bus = SessionBus::open(why);
    const OtherSaver other = otherSaverDaemon(bus.get());
    if (!other.daemon.empty())
        lines.push_back(other.daemon + " runs in this session: marevo-idle steps aside (" +
                        other.howToPick + ")");
    // (The X server's settings are left alone: status only looks.)
    std::string x11;
    std::unique_ptr<IdleSource> source = openSource(bus.get(), defaultTimeout, why, &x11);
    lines.push_back("idle source: " + (source ? source->name() : !x11.empty() ? x11 : why));
    if (!bus) {
        lines.push_back(
            "inhibitions: no session bus, so only the compositor's or the X server's own "
            "(idle inhibitors, a suspended X screen saver)");
        return lines;
    }
    const pid_t owner = bus->ownerPid("org.freedesktop.ScreenSaver");
    const std::string desktop = desktopInhibitor(*bus);
    const std::string asked = desktop.empty() ? "" : "; marevo-idle also asks " + desktop;
    if (owner <= 0) {
        lines.push_back(
            "inhibitions: org.freedesktop.ScreenSaver, served by marevo-idle while it runs" +
            asked);
    } else if (commandOf(owner) == "marevo-idle") {
        lines.push_back("inhibitions: org.freedesktop.ScreenSaver, served by marevo-idle (pid " +
                        std::to_string(owner) + ")" + asked);
    } else {
        lines.push_back("inhibitions: org.freedesktop.ScreenSaver is the desktop's (" +
                        commandOf(owner) + ", pid " + std::to_string(owner) + ")" + asked);
    }
    return lines;
}

int watch(const Options& options) {
    // The signals come through a descriptor polled with the desktop's.
    sigset_t handled;
    sigemptyset(&handled);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&handled, signal);
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    const int signals = signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signals < 0) {
        say(std::string("no signal descriptor: ") + std::strerror(errno));
        return 2;
    }

    std::string why;
    std::unique_ptr<SessionBus> bus = SessionBus::open(why);
    const OtherSaver other = otherSaverDaemon(bus.get());
    if (!other.daemon.empty()) {
        say(other.daemon + " runs in this session, " + other.doing + ": " + other.howToPick);
        return 0;
    }

    // One watcher a session.
    // (Where the lock cannot be made at all, it watches without one.)
    // (Never through a link: the lock is emptied and given our pid.)
    const int lock = open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0) {
        const int holder = runningWatcher();
        say("already watching this session" +
            (holder > 0 ? " (pid " + std::to_string(holder) + ")" : std::string()));
        return 0;
    }
    if (lock >= 0 && ftruncate(lock, 0) == 0) {
        const std::string pid = std::to_string(getpid()) + "\n";
        [[maybe_unused]] const auto written = write(lock, pid.data(), pid.size());
    }

    const int timeout =
        options.timeoutSeconds > 0 ? options.timeoutSeconds : desktopTimeout(bus.get());
    const std::string saverPath = options.saver.empty() ? defaultSaver() : options.saver;
    std::unique_ptr<IdleSource> source = openSource(bus.get(), timeout, why);
    if (!source) {
        say(why);
        return 2;
    }
    const bool sourceOnBus = source->descriptor() < 0;

    std::unique_ptr<ScreenSaverService> service;
    if (bus) {
        service = std::make_unique<ScreenSaverService>(*bus);
        // From the end of the last inhibition a whole timeout counts.
        service->onHeld = [&](bool held) {
            source->hold(held);
            if (!held) source->restart();
        };
        service->onActivity = [&] { source->simulateActivity(); };
        if (!service->take()) service.reset();  // the desktop's own
    }

    // An idle moment the desktop's inhibitors held back counts afresh from
    // the moment the last of them goes.
    bool heldByDesktop = false;
    std::unique_ptr<DesktopInhibitorsFollowed> desktopInhibitors;
    if (bus)
        desktopInhibitors = std::make_unique<DesktopInhibitorsFollowed>(*bus, [&] {
            if (heldByDesktop && !desktopInhibitsIdle(*bus)) {
                heldByDesktop = false;
                source->restart();
            }
        });

    SaverProcess saver;
    auto startSaver = [&] {
        if (saver.running()) return;
        // Ours first (no question on the bus), then the desktop's.
        if ((service && service->inhibited()) || (bus && desktopInhibitsIdle(*bus))) {
            heldByDesktop = !service || !service->inhibited();
            return;
        }
        std::string error;
        if (!saver.start(saverPath, error)) {
            say("cannot start the saver " + saverPath + ": " + error);
            source->restart();
            return;
        }
        if (service) service->setActive(true);
    };

    for (;;) {
        source->beforePoll();
        if (source->takeIdle()) startSaver();
        pollfd looks[3] = {{signals, POLLIN, 0}, {source->descriptor(), POLLIN, 0}, {-1, 0, 0}};
        int timeoutMs = -1;
        if (bus) {
            looks[2] = {bus->descriptor(), bus->events(), 0};
            timeoutMs = bus->timeoutMs();
        }
        if (poll(looks, 3, timeoutMs) < 0 && errno != EINTR) {
            say(std::string("poll: ") + std::strerror(errno));
            saver.stop(saverGraceMs);
            return 2;
        }
        if (looks[0].revents != 0) {
            signalfd_siginfo info;
            while (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                if (info.ssi_signo != SIGCHLD) {
                    saver.stop(saverGraceMs);
                    return 0;
                }
            }
            std::string report;
            if (saver.reap(report)) {
                if (!report.empty()) say("the saver " + saverPath + " " + report);
                if (service) service->setActive(false);
                source->restart();
            }
        }
        source->afterPoll(looks[1].revents);
        if (bus && !bus->process()) {
            if (sourceOnBus) desktopLost("lost the session bus, and GNOME's idle monitor with it");
            // The compositor or the X server still tells the idle time.
            say("lost the session bus: going on with " + source->name() + " alone");
            service.reset();
            desktopInhibitors.reset();
            bus.reset();
        }
        if (source->takeIdle()) startSaver();
    }
}

}  // namespace idle
