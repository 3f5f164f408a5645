/*
 * Runs a Windows program under Wine on a private X screen and helps a test watch, drive and end
 * it. The tool paths fixed at build time travel in one WineTools value, and the environment built
 * from it and the screen ties the saver and the wineserver calls to the same prefix and display. A
 * test first makes sure that no tool is missing, then starts the saver, acts on it and ends the
 * session.
 */
#include "tests/wine/wine_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

WineTools configuredWineTools() {
    return {MAREVO_WINE64,      MAREVO_WINESERVER,  MAREVO_XVFB,       MAREVO_XDOTOOL,
            MAREVO_WINE_PREFIX, MAREVO_WINDOWS_SCR, MAREVO_IMAGE_FILE, MAREVO_WINE_LOGS};
}

std::string missingWineTool(const WineTools& tools) {
    const std::pair<const char*, const std::string*> needed[] = {{"wine64", &tools.wine64},
                                                                 {"wineserver", &tools.wineserver},
                                                                 {"Xvfb", &tools.xvfb},
                                                                 {"xdotool", &tools.xdotool}};
    // The first empty path decides the message, so one missing tool is named at a time. Whether a
    // path that is set still exists on disk is not looked at here.
    for (const auto& [name, path] : needed) {
        if (path->empty())
            return std::string(name) + " was not found when the build was configured";
    }
    return {};
}

std::vector<std::string> wineEnvironment(const WineTools& tools, const VirtualScreen& screen) {
    // MAREVO_WINEDEBUG, when set, turns Wine's channels on for a look into a
    // failing case (its output lands in the test's saver.log).
    const char* debug = std::getenv("MAREVO_WINEDEBUG");
    // The prefix selects the wineserver, so starting and ending a session must use the same one.
    // Overriding mscoree and mshtml with nothing disables both DLLs, which keeps Wine from asking
    // to install Mono or Gecko.
    return {"WINEPREFIX=" + tools.prefix,
            "WINEARCH=win64",
            std::string("WINEDEBUG=") + (debug ? debug : "-all"),
            "WINEDLLOVERRIDES=mscoree,mshtml=",
            "DISPLAY=" + screen.name,
            "WAYLAND_DISPLAY="};
}

ChildProcess startSaver(const WineTools& tools, const VirtualScreen& screen,
                        const std::vector<std::string>& arguments, const std::string& logFile) {
    std::vector<std::string> argv = {tools.wine64, tools.saver};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return startProcess(argv, wineEnvironment(tools, screen), logFile);
}

void endWineSession(const WineTools& tools, const VirtualScreen& screen,
                    const std::string& logFile) {
    const auto environment = wineEnvironment(tools, screen);
    // The kill request comes first, then -w blocks until that prefix's server is gone. Each has
    // its own limit of ten seconds, and neither result is passed on to the caller.
    runProcess({tools.wineserver, "-k"}, environment, logFile, std::chrono::seconds(10));
    runProcess({tools.wineserver, "-w"}, environment, logFile, std::chrono::seconds(10));
}

std::optional<std::string> runXdotool(const WineTools& tools, const VirtualScreen& screen,
                                      const std::vector<std::string>& arguments,
                                      const std::string& scratchFile) {
    std::vector<std::string> argv = {tools.xdotool};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Output left by an earlier call under the same name must not be read as this call's answer.
    std::remove(scratchFile.c_str());
    const auto status =
        runProcess(argv, {"DISPLAY=" + screen.name}, scratchFile, std::chrono::seconds(10));
    // A run that succeeds without printing gives an empty string, which callers can tell from
    // nullopt.
    if (!status || *status != 0) return std::nullopt;
    std::ifstream in(scratchFile);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TimedExit waitTimed(ChildProcess& child, std::chrono::milliseconds timeout) {
    // The steady clock keeps the measured time right when the system's time is changed meanwhile.
    const auto start = std::chrono::steady_clock::now();
    TimedExit result;
    result.status = waitForExit(child, timeout);
    result.waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return result;
}

std::string freshTestLogDir(const WineTools& tools) {
    // gtest gives null here when no test is running, so this must be called from within a test.
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names, which would nest folders: Suite/0.Case/1
    // becomes Suite_0.Case_1.
    for (char& c : name) c = (c == '/') ? '_' : c;
    const std::string folder = tools.logRoot + "/" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
