// Starting and ending the host programs the Wine tests drive (Xvfb, wine64,
// wineserver, xdotool), each with a bounded wait.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct ChildProcess {
    pid_t pid = -1;
};

// argv[0] is the program's path. extraEnvironment holds NAME=value entries
// that replace or add to this process's environment. Standard output and
// error go to outputFile (appended), or are dropped when it is empty.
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

// Start, wait, and kill on timeout; the exit status or nothing.
std::optional<int> runProcess(const std::vector<std::string>& argv,
                              const std::vector<std::string>& extraEnvironment,
                              const std::string& outputFile, std::chrono::milliseconds timeout);
