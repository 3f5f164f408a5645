#include "idle/install.h"

#include "idle/watch.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace idle {

namespace fs = std::filesystem;

namespace {

constexpr char unitName[] = "marevo-idle.service";

void say(const std::string& line) { std::printf("%s\n", line.c_str()); }
void complain(const std::string& line) { std::fprintf(stderr, "marevo-idle: %s\n", line.c_str()); }

// Empty where neither names a folder (an absolute path): with no HOME,
// "/.config" would be the system's root folder.
std::string configHome() {
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return config;
    const char* home = std::getenv("HOME");
    return home && *home == '/' ? std::string(home) + "/.config" : "";
}

struct Places {
    std::string unit;       // the package's user unit
    std::string entry;      // the package's autostart entry
    std::string link;       // the unit, wanted by the graphical session
    std::string dropIn;     // the timeout for it
    std::string autostart;  // the entry, for sessions without systemd user units
};

Places places() {
    const std::string prefix = installPrefix();
    const std::string config = configHome();
    if (config.empty()) return {prefix + "/lib/systemd/user/" + unitName,
                                prefix + "/share/marevo/marevo-idle.desktop", "", "", ""};
    return {prefix + "/lib/systemd/user/" + unitName, prefix + "/share/marevo/marevo-idle.desktop",
            config + "/systemd/user/graphical-session.target.wants/" + unitName,
            config + "/systemd/user/" + unitName + ".d/timeout.conf",
            config + "/autostart/marevo-idle.desktop"};
}

std::string commandLine(int minutes) {
    return ownPath() + (minutes > 0 ? " --timeout " + std::to_string(minutes * 60) : "");
}

// What enable writes, each first beside its place (NAME.new) and put in
// place by rename only once every one is written: a disk that is full or
// read-only refuses the first, and the user's folder is left as it was
// (no temporary, no folder made for nothing). The link goes in place
// last, so systemd never finds the unit without its drop-in.
class Staged {
public:
    ~Staged() {
        for (const auto& [temporary, path] : staged_) unlink(temporary.c_str());
        for (auto made = madeFolders_.rbegin(); made != madeFolders_.rend(); ++made)
            rmdir(made->c_str());
    }

    bool file(const std::string& path, const std::string& text) {
        const std::string temporary = path + ".new";
        if (!folderFor(path)) return false;
        const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0) return failed(path, errno);
        staged_.emplace_back(temporary, path);
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t wrote = write(out, text.data() + done, text.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) {
                const int why = errno;
                close(out);
                return failed(path, why);
            }
            done += static_cast<std::size_t>(wrote);
        }
        // (A disk that takes the write and refuses the blocks says so here.)
        if (fsync(out) != 0) {
            const int why = errno;
            close(out);
            return failed(path, why);
        }
        return close(out) == 0 || failed(path, errno);
    }

    bool link(const std::string& path, const std::string& target) {
        const std::string temporary = path + ".new";
        if (!folderFor(path)) return false;
        unlink(temporary.c_str());
        if (symlink(target.c_str(), temporary.c_str()) != 0) return failed(path, errno);
        staged_.emplace_back(temporary, path);
        return true;
    }

    // Each in its place, in the order staged.
    bool commit() {
        for (auto it = staged_.begin(); it != staged_.end(); it = staged_.erase(it))
            if (std::rename(it->first.c_str(), it->second.c_str()) != 0)
                return failed(it->second, errno);
        madeFolders_.clear();
        return true;
    }

    // Why the last step failed: "cannot write PATH: REASON".
    const std::string& why() const { return why_; }

private:
    bool failed(const std::string& path, int error) {
        why_ = "cannot write " + path + ": " + std::strerror(error);
        return false;
    }

    // The folders down to path's, made where missing; one that is a file
    // or a link to nothing is named as such.
    bool folderFor(const std::string& path) {
        std::vector<fs::path> missing;
        for (fs::path folder = fs::path(path).parent_path(); !folder.empty();
             folder = folder.parent_path()) {
            struct stat seen {};
            if (stat(folder.c_str(), &seen) == 0) {
                if (S_ISDIR(seen.st_mode)) break;
                why_ = "cannot write " + path + ": " + folder.string() + " is a file, not a folder";
                return false;
            }
            if (lstat(folder.c_str(), &seen) == 0 && S_ISLNK(seen.st_mode)) {
                std::error_code unreadable;
                why_ = "cannot write " + path + ": " + folder.string() + " is a link to " +
                       fs::read_symlink(folder, unreadable).string() + ", which does not exist";
                return false;
            }
            missing.push_back(folder);
            if (folder == folder.root_path()) break;
        }
        for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
            if (mkdir(folder->c_str(), 0755) != 0) return failed(path, errno);
            madeFolders_.push_back(folder->string());
        }
        return true;
    }

    std::vector<std::pair<std::string, std::string>> staged_;  // temporary, place
    std::vector<std::string> madeFolders_;
    std::string why_;
};

// Removes path; true when it is gone or was never there (also where a
// folder on its way is missing or a file), else false with why.
bool removed(const std::string& path, bool& wasThere, std::string& why) {
    if (unlink(path.c_str()) == 0) {
        wasThere = true;
        return true;
    }
    if (errno == ENOENT || errno == ENOTDIR) return true;
    why = "cannot remove " + path + ": " + std::strerror(errno);
    return false;
}

// systemctl --user, quietly; true when it ends with 0. Where the user has
// no systemd manager (or no systemctl) it fails, and nothing else happens.
bool systemctl(const std::vector<std::string>& words) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        std::vector<char*> argv = {const_cast<char*>("systemctl"), const_cast<char*>("--user")};
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp("systemctl", argv.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The timeout of the drop-in, in seconds; 0 when there is none.
int enabledTimeout(const Places& at) {
    std::ifstream in(at.dropIn);
    for (std::string line; std::getline(in, line);) {
        const std::size_t flag = line.find("--timeout ");
        if (flag != std::string::npos) return std::atoi(line.c_str() + flag + 10);
    }
    return 0;
}

}  // namespace

std::string ownPath() {
    std::error_code error;
    const fs::path own = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string("marevo-idle") : own.string();
}

std::string installPrefix() { return fs::path(ownPath()).parent_path().parent_path().string(); }

std::string lockPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x = std::getenv("DISPLAY");
    std::string session = wayland && *wayland ? wayland : x && *x ? x : "none";
    for (char& c : session)
        if (c == '/') c = '_';
    if (runtime && *runtime) return std::string(runtime) + "/marevo-idle-" + session + ".lock";
    const char* shared = std::getenv("TMPDIR");
    const std::string folder = std::string(shared && *shared == '/' ? shared : "/tmp") +
                               "/marevo-idle-" + std::to_string(getuid());
    // In a folder others may write to, only a folder of this user's own,
    // that no one else may enter: else none (it watches without a lock).
    mkdir(folder.c_str(), 0700);
    struct stat seen {};
    if (lstat(folder.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode) || seen.st_uid != getuid() ||
        (seen.st_mode & 077) != 0)
        return {};
    return folder + "/marevo-idle-" + session + ".lock";
}

int runningWatcher() {
    const int lock = open(lockPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (lock < 0) return 0;
    int pid = 0;
    if (flock(lock, LOCK_SH | LOCK_NB) != 0) {
        char text[32] = {};
        if (read(lock, text, sizeof text - 1) > 0) pid = std::atoi(text);
        if (pid <= 0) pid = -1;
    }
    close(lock);
    return pid;
}

// Where enable and disable cannot know the user's folder: one line.
static bool nowhere(const Places& at) {
    if (!at.link.empty()) return false;
    complain("neither HOME nor XDG_CONFIG_HOME names a folder: nowhere to turn it on or off");
    return true;
}

int enable(int minutes) {
    const Places at = places();
    if (nowhere(at)) return 2;
    for (const std::string& packaged : {at.unit, at.entry}) {
        std::error_code missing;
        if (!fs::exists(packaged, missing)) {
            complain("the package's file " + packaged + " is missing: install the marevo package");
            return 2;
        }
    }
    // The package's entry, starting this program with the timeout.
    std::ifstream in(at.entry);
    std::ostringstream entry;
    for (std::string line; std::getline(in, line);)
        entry << (line.rfind("Exec=", 0) == 0 ? "Exec=" + commandLine(minutes) : line) << '\n';
    Staged staged;
    if ((minutes > 0 &&
         !staged.file(at.dropIn, "# Written by marevo-idle enable " + std::to_string(minutes) +
                                     "\n[Service]\nExecStart=\nExecStart=" + commandLine(minutes) +
                                     "\n")) ||
        !staged.file(at.autostart, entry.str()) || !staged.link(at.link, at.unit) ||
        !staged.commit()) {
        complain(staged.why());
        return 2;
    }
    if (minutes == 0) {
        // The desktop's own delay: no drop-in (its folder only when empty).
        bool wasThere = false;
        std::string why;
        if (!removed(at.dropIn, wasThere, why)) {
            complain(why);
            return 2;
        }
        rmdir(fs::path(at.dropIn).parent_path().c_str());
    }
    say("marevo-idle is on: Marevo starts after " +
        (minutes > 0 ? std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes")
                     : std::string("the desktop's own idle delay")) +
        " of idle time, from the next session on");
    say("  systemd user unit: " + at.link);
    say("  autostart entry:   " + at.autostart);
    if (systemctl({"is-active", "--quiet", "graphical-session.target"}) &&
        systemctl({"daemon-reload"}) && systemctl({"restart", unitName}))
        say("  started now in this session");
    return 0;
}

int disable() {
    const Places at = places();
    if (nowhere(at)) return 2;
    // The link first: where it cannot go, nothing else has gone either.
    bool wasOn = false;
    std::string why;
    for (const std::string& path : {at.link, at.dropIn, at.autostart}) {
        if (!removed(path, wasOn, why)) {
            complain(why);
            return 2;
        }
    }
    rmdir(fs::path(at.dropIn).parent_path().c_str());  // only when empty
    if (systemctl({"is-active", "--quiet", unitName})) systemctl({"stop", unitName});
    systemctl({"daemon-reload"});
    say(wasOn ? "marevo-idle is off: the unit's link and the autostart entry are removed"
              : "marevo-idle was not on");
    return 0;
}

int status() {
    const Places at = places();
    // (A folder it may not read counts as one without the files.)
    std::error_code unreadable;
    const bool linked = fs::is_symlink(at.link, unreadable);
    const bool autostart = fs::exists(at.autostart, unreadable);
    if (linked || autostart) {
        const int timeout = enabledTimeout(at);
        say("on: after " +
            (timeout > 0 ? std::to_string(timeout / 60) + " min"
                         : std::string("the desktop's own idle delay")) +
            " of idle time");
        if (linked) say("  systemd user unit: " + at.link);
        if (autostart) say("  autostart entry:   " + at.autostart);
    } else {
        say("off (marevo-idle enable [MINUTES] turns it on)");
    }
    const int watcher = runningWatcher();
    say(watcher != 0 ? "running in this session" +
                           (watcher > 0 ? " (pid " + std::to_string(watcher) + ")" : std::string())
                     : "not running in this session");
    for (const std::string& line : describeSession()) say(line);
    return 0;
}

}  // namespace idle
