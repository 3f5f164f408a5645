// Starting and ending the programs the end-to-end tests drive (Xvfb, the
// saver, wine64, wineserver, xdotool), each with a bounded wait.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct ChildProcess {
    pid_t pid = -1;
};

// How a child starts, beyond its command line.
struct ProcessSetup {
    // NAME=value entries that replace or add to this process's environment.
    std::vector<std::string> environment;
    // Names left out of the environment altogether.
    std::vector<std::string> unset;
    // Standard output, appended; standard error too unless errorFile is
    // given. Dropped when empty.
    std::string outputFile;
    // Standard error on its own, written afresh.
    std::string errorFile;
    // Descriptors the child keeps open.
    std::vector<int> inherited;
    // Standard input from this descriptor (a pipe's end) instead of
    // /dev/null, and standard output into this one instead of outputFile.
    int inputFrom = -1;
    int outputTo = -1;
};

// argv[0] is the program's path. The child runs in a process group of its
// own, with standard input from /dev/null.
ChildProcess startProcess(const std::vector<std::string>& argv, const ProcessSetup& setup);

// The same for the common case: environment entries and one output file.
ChildProcess startProcess(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extraEnvironment,
                          const std::string& outputFile,
                          const std::vector<int>& inheritedDescriptors = {});

// The exit status (or 128 + signal), or nothing if the child is still
// running when the timeout ends.
std::optional<int> waitForExit(ChildProcess& child, std::chrono::milliseconds timeout);

bool isRunning(ChildProcess& child);

// SIGKILL and reap; nothing happens to a child that has already ended.
void killProcess(ChildProcess& child);

// SIGTERM, and SIGKILL if the child has not ended within the grace time.
void stopProcess(ChildProcess& child, std::chrono::milliseconds grace);

// Start, wait, and kill on timeout; the exit status or nothing.
std::optional<int> runProcess(const std::vector<std::string>& argv,
                              const std::vector<std::string>& extraEnvironment,
                              const std::string& outputFile, std::chrono::milliseconds timeout);

// One entry of a process's environment ("NAME" → value), empty when unset.
std::string environmentOf(int pid, const std::string& name);
