#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// Inherited entries named in extra or unset are left out, then extra is appended, so no replaced
// name appears twice. With A=1 and B=2 inherited, extra A=3 and unset B, the result is A=3. A name
// in both lists keeps its value from extra.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra,
                                           const std::vector<std::string>& unset) {
    std::vector<std::string> merged;
    // An entry without "=" counts as a name in full, since find then returns npos and substr takes
    // the whole text.
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string current = *entry;
        bool replaced = false;
        for (const auto& e : extra) replaced = replaced || nameOf(e) == nameOf(current);
        for (const auto& name : unset) replaced = replaced || name == nameOf(current);
        if (!replaced) merged.push_back(current);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers lead into the strings themselves, so texts must outlive the result and stay
// unchanged. The closing null marks the end of the array for posix_spawn.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A child ended by SIGKILL, signal 9, gives 137, as a shell would report it.
std::optional<int> statusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return std::nullopt;
}

}  // namespace

ChildProcess startProcess(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extraEnvironment,
                          const std::string& outputFile,
                          const std::vector<int>& inheritedDescriptors) {
    ProcessSetup setup;
    setup.environment = extraEnvironment;
    setup.outputFile = outputFile;
    setup.inherited = inheritedDescriptors;
    return startProcess(argv, setup);
}

ChildProcess startProcess(const std::vector<std::string>& argv, const ProcessSetup& setup) {
    // Copied because posix_spawn takes pointers to non-const characters, and argv is const.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = mergedEnvironment(setup.environment, setup.unset);
    std::vector<char*> argumentPointers = pointersTo(arguments);
    std::vector<char*> environmentPointers = pointersTo(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* sink = setup.outputFile.empty() ? "/dev/null" : setup.outputFile.c_str();
    if (setup.inputFrom >= 0) {
        posix_spawn_file_actions_adddup2(&actions, setup.inputFrom, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    if (setup.outputTo >= 0) {
        posix_spawn_file_actions_adddup2(&actions, setup.outputTo, 1);
    } else {
        // Appending lets several children write to one file in turn without wiping earlier output.
        posix_spawn_file_actions_addopen(&actions, 1, sink, O_WRONLY | O_CREAT | O_APPEND, 0644);
    }
    if (setup.errorFile.empty()) {
        // The child carries out these actions in the order they were added. Standard output must
        // already be in place here, or standard error would be copied from the parent's.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, setup.errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // A descriptor marked close-on-exec in the parent is handed over by
    // duplicating it onto itself, which clears the flag in the child only.
    for (int fd : setup.inherited) posix_spawn_file_actions_adddup2(&actions, fd, fd);

    // Its own process group, so that nothing we send to ours reaches it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);

    ChildProcess child;
    // The path is used as given, without a search through PATH, so argv must hold at least the
    // program. The error comes back as the return value and not through errno.
    const int error = posix_spawn(&child.pid, arguments[0].c_str(), &actions, &attributes,
                                  argumentPointers.data(), environmentPointers.data());
    // Both objects are released before the error check, so the throw does not leak them.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
    }
    return child;
}

// Polls every 10 ms, because waitpid has no timeout of its own. On a timeout the child is left
// running and its pid kept, so the caller can wait again or kill it.
std::optional<int> waitForExit(ChildProcess& child, std::chrono::milliseconds timeout) {
    if (child.pid <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int raw = 0;
        const pid_t done = waitpid(child.pid, &raw, WNOHANG);
        if (done == child.pid) {
            // Once reaped, the number may be given to another process; forgetting it keeps a later
            // kill from hitting a stranger.
            child.pid = -1;
            return statusOf(raw);
        }
        // Tested after waitpid, so even a timeout of zero looks at the child once.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Finding that the child has ended also reaps it and discards its status. A waitForExit after that
// returns nothing, so a caller who needs the status should ask there first.
bool isRunning(ChildProcess& child) {
    if (child.pid <= 0) return false;
    int raw = 0;
    if (waitpid(child.pid, &raw, WNOHANG) == 0) return true;
    child.pid = -1;
    return false;
}

void killProcess(ChildProcess& child) {
    if (child.pid <= 0) return;
    kill(child.pid, SIGKILL);
    int raw = 0;
    // This wait may block, since SIGKILL cannot be caught or ignored. It also keeps the child from
    // staying behind as a zombie.
    waitpid(child.pid, &raw, 0);
    child.pid = -1;
}

void stopProcess(ChildProcess& child, std::chrono::milliseconds grace) {
    if (child.pid <= 0) return;
    kill(child.pid, SIGTERM);
    if (!waitForExit(child, grace)) killProcess(child);
}

std::optional<int> runProcess(const std::vector<std::string>& argv,
                              const std::vector<std::string>& extraEnvironment,
                              const std::string& outputFile, std::chrono::milliseconds timeout) {
    ChildProcess child = startProcess(argv, extraEnvironment, outputFile);
    std::optional<int> status = waitForExit(child, timeout);
    // After a normal exit the pid is already -1 and this does nothing. After a timeout it ends the
    // child, so none outlives the call.
    killProcess(child);
    return status;
}

std::string environmentOf(int pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), {}};
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = std::min(all.find('\0', start), all.size());
        const std::string entry = all.substr(start, end - start);
        if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
        start = end + 1;
    }
    return {};
}
