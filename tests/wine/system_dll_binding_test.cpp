// Marevo.scr takes DDRAW.dll and WINMM.dll from the system folder only.
// Run from a folder where someone has dropped a ddraw.dll and a winmm.dll
// (ours, built for the test: each leaves a marker file when loaded), with
// Wine told to prefer such native DLLs, the saver behaves as it always does
// and neither dropped DLL is ever loaded. And where there is no DirectDraw at
// all, the saver says so in its usual start-up box instead of the loader
// refusing to start it.
#include "tests/wine/saver_frame.h"
#include "tests/wine/wine_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto endAtOnceLimit = 20s;
constexpr auto saverUpLimit = 30s;

class SystemDllBinding : public testing::Test {
protected:
    void SetUp() override {
        tools = configuredWineTools();
        const std::string missing = missingWineTool(tools);
        if (!missing.empty()) GTEST_SKIP() << "Wine tests skipped: " << missing;
        if (std::string(MAREVO_PLANTED_DLLS).empty()) {
            GTEST_SKIP() << "the mingw-w64 C compiler was not found when the build was configured";
        }
        ASSERT_TRUE(fs::exists(tools.saver))
            << tools.saver
            << " is missing; build it with: cmake --preset windows && cmake --build build/windows";
        ASSERT_TRUE(fs::exists(tools.prefix + "/system.reg"))
            << "the Wine prefix " << tools.prefix
            << " was not prepared (ctest runs wine_prefix_setup first)";

        logDir = freshTestLogDir(tools);
        // The folder a user downloaded the saver to, with the dropped DLLs.
        downloads = logDir + "/downloads";
        fs::create_directories(downloads);
        fs::copy_file(tools.saver, downloads + "/Marevo.scr");
        for (const char* dll : {"ddraw.dll", "winmm.dll"}) {
            fs::copy_file(fs::path(MAREVO_PLANTED_DLLS) / dll, fs::path(downloads) / dll);
        }
        tools.saver = downloads + "/Marevo.scr";
    }

    void TearDown() override {
        if (!screen.name.empty()) endWineSession(tools, screen, log("wineserver.log"));
        killProcess(saver);
        stopVirtualScreen(screen);
    }

    std::string log(const std::string& file) const { return logDir + "/" + file; }

    // The usual environment with one DLL override put in place of the
    // usual ones (which stay).
    void startSaverWith(const std::vector<std::string>& arguments, const std::string& overrides,
                        const std::string& debugChannels = "-all") {
        auto environment = wineEnvironment(tools, screen);
        for (std::string& entry : environment) {
            if (entry.rfind("WINEDLLOVERRIDES=", 0) == 0) entry += ";" + overrides;
            if (entry.rfind("WINEDEBUG=", 0) == 0) entry = "WINEDEBUG=" + debugChannels;
        }
        std::vector<std::string> argv = {tools.wine64, tools.saver};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        saver = startProcess(argv, environment, log("saver.log"));
    }

    void startSaverBesidePlantedDlls(const std::vector<std::string>& arguments) {
        startSaverWith(arguments, "ddraw,winmm=n,b");
    }

    // The markers the dropped DLLs leave beside themselves when loaded.
    std::vector<std::string> markersLeft() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(downloads)) {
            if (entry.path().extension() == ".ran")
                found.push_back(entry.path().filename().string());
        }
        return found;
    }

    bool waitUntilDrawing(RgbImage& shot) {
        const auto palette = convertedPalette(tools.image);
        const auto deadline = std::chrono::steady_clock::now() + saverUpLimit;
        while (std::chrono::steady_clock::now() < deadline && isRunning(saver)) {
            shot = captureScreen(screen);
            if (examineScreenshot(shot, palette).distinctColours >= 32) {
                writePng(shot, log("drawing.png"));
                return true;
            }
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }

    void keyEndsTheSaverWithZero() {
        ASSERT_TRUE(runXdotool(tools, screen, {"key", "x"}, log("xdotool.out")));
        const TimedExit end = waitTimed(saver, 10s);
        ASSERT_TRUE(end.status.has_value()) << "a key did not end the saver";
        EXPECT_EQ(*end.status, 0);
    }

    WineTools tools;
    VirtualScreen screen;
    ChildProcess saver;
    std::string logDir, downloads;
};

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

TEST_F(SystemDllBinding, ConfigurationRequestBesidePlantedDllsEndsWithOneAndLoadsNeither) {
    startVirtualScreen(screen, 1024, 768, tools.xvfb, log("xvfb.log"));
    startSaverBesidePlantedDlls({"/c"});
    const TimedExit end = waitTimed(saver, endAtOnceLimit);
    ASSERT_TRUE(end.status.has_value()) << "still running after " << endAtOnceLimit.count() << " s";
    EXPECT_EQ(*end.status, 1);
    EXPECT_TRUE(markersLeft().empty()) << "the dropped DLLs ran: " << joined(markersLeft());
}

TEST_F(SystemDllBinding, SaverBesidePlantedDllsDrawsAndAKeyEndsItWithoutLoadingEither) {
    startVirtualScreen(screen, 640, 480, tools.xvfb, log("xvfb.log"));
    startSaverBesidePlantedDlls({"/s"});
    RgbImage shot;
    const bool drawing = waitUntilDrawing(shot);
    EXPECT_TRUE(markersLeft().empty()) << "the dropped DLLs ran: " << joined(markersLeft());
    ASSERT_TRUE(drawing) << "no lit relief on the screen within " << saverUpLimit.count() << " s";
    keyEndsTheSaverWithZero();
    EXPECT_TRUE(markersLeft().empty()) << "the dropped DLLs ran: " << joined(markersLeft());
}

// Without WINMM the clock comes from the system's tick count: the relief
// still moves.
TEST_F(SystemDllBinding, WithoutTheMultimediaTimerTheReliefStillMoves) {
    startVirtualScreen(screen, 640, 480, tools.xvfb, log("xvfb.log"));
    startSaverWith({"/s"}, "winmm=");
    RgbImage first;
    ASSERT_TRUE(waitUntilDrawing(first))
        << "no lit relief on the screen within " << saverUpLimit.count() << " s";
    std::this_thread::sleep_for(500ms);
    EXPECT_GT(changedPixels(first, captureScreen(screen)), 1000) << "the frame does not move";
    keyEndsTheSaverWithZero();
}

// Wine with DirectDraw switched off stands for a system without it: the
// saver starts, and the box names the call that could not be made.
TEST_F(SystemDllBinding, WithoutDirectDrawTheBoxNamesDirectDrawCreateEx) {
    startVirtualScreen(screen, 640, 480, tools.xvfb, log("xvfb.log"));
    // "win" traces the text the box is given.
    startSaverWith({"/s"}, "ddraw=", "-all,trace+win");

    bool boxShown = false;
    const auto deadline = std::chrono::steady_clock::now() + saverUpLimit;
    while (!boxShown && std::chrono::steady_clock::now() < deadline && isRunning(saver)) {
        std::istringstream found(
            runXdotool(tools, screen, {"search", "--name", "^Marevo 1\\.1$"}, log("xdotool.out"))
                .value_or(""));
        for (long id = 0; found >> id;) {
            std::istringstream shell(
                runXdotool(tools, screen, {"getwindowgeometry", "--shell", std::to_string(id)},
                           log("xdotool.out"))
                    .value_or(""));
            for (std::string line; std::getline(shell, line);) {
                if (line.rfind("WIDTH=", 0) == 0 && std::stoi(line.substr(6)) < 640)
                    boxShown = true;
            }
        }
        if (!boxShown) std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(boxShown) << "no box titled \"Marevo 1.1\" appeared"
                          << (isRunning(saver) ? "" : "; the program ended first") << " (see "
                          << log("saver.log") << ")";
    writePng(captureScreen(screen), log("box.png"));

    ASSERT_TRUE(runXdotool(tools, screen, {"key", "Return"}, log("xdotool.out")));
    const TimedExit end = waitTimed(saver, 10s);
    ASSERT_TRUE(end.status.has_value()) << "answering the box did not end the program";
    EXPECT_EQ(*end.status, 0);

    std::ifstream saverLog(log("saver.log"));
    const std::string trace((std::istreambuf_iterator<char>(saverLog)),
                            std::istreambuf_iterator<char>());
    EXPECT_NE(trace.find("L\"DirectDrawCreateEx FAILED\""), std::string::npos)
        << "the box shows another text";
}

}  // namespace
