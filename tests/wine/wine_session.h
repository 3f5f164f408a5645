// The saver under Wine on a private X screen: the tools, the prefix that the
// test fixture prepared, and the few things a user does to a running saver.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/virtual_screen.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct WineTools {
    std::string wine64, wineserver, xvfb, xdotool;
    std::string prefix;   // prepared by prepare_prefix.sh
    std::string saver;    // Marevo.scr
    std::string image;    // resources/marevo.rix
    std::string logRoot;  // one folder per test below it
};

// As configured; paths of tools that were not found are empty.
WineTools configuredWineTools();

// Why the Wine tests cannot run here, or empty when they can.
std::string missingWineTool(const WineTools& tools);

// An empty folder below logRoot named after the running test, for its logs.
std::string freshTestLogDir(const WineTools& tools);

std::vector<std::string> wineEnvironment(const WineTools& tools, const VirtualScreen& screen);

// wine64 Marevo.scr with the arguments as separate words, like a command
// line typed with blanks between them.
ChildProcess startSaver(const WineTools& tools, const VirtualScreen& screen,
                        const std::vector<std::string>& arguments, const std::string& logFile);

// Ends every process of the prefix (wineserver -k) and waits for the server.
void endWineSession(const WineTools& tools, const VirtualScreen& screen,
                    const std::string& logFile);

// xdotool with the given arguments on the screen; its output, or nothing if
// it failed or hung.
std::optional<std::string> runXdotool(const WineTools& tools, const VirtualScreen& screen,
                                      const std::vector<std::string>& arguments,
                                      const std::string& scratchFile);

// Waits until the child ends or the timeout passes; the exit status and the
// time it took from the call.
struct TimedExit {
    std::optional<int> status;
    std::chrono::milliseconds waited{0};
};
TimedExit waitTimed(ChildProcess& child, std::chrono::milliseconds timeout);
