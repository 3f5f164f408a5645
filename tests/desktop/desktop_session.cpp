#include "tests/desktop/desktop_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/image_palette.h"

namespace desktop_test {

std::string findTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

XvfbScreen::XvfbScreen(int width, int height) {
    const std::string xvfb = findTool("Xvfb");
    if (xvfb.empty()) return;
    // -noreset keeps the pointer where the tests put it when a tool
    // disconnects.
    try {
        startVirtualScreen(screen_, width, height, xvfb, "", {"-noreset"});
    } catch (const std::runtime_error&) {
        screen_.connection = nullptr;
    }
}

XvfbScreen::~XvfbScreen() { stopVirtualScreen(screen_); }

Child::Child(const std::vector<std::string>& command, const std::string& display,
             const std::vector<std::string>& extraEnvironment) {
    char pattern[] = "/tmp/marevo-e2e-stderr-XXXXXX";
    const int file = mkstemp(pattern);
    if (file >= 0) close(file);
    errorFile_ = pattern;
    ProcessSetup setup;
    setup.environment = extraEnvironment;
    setup.unset = {"WAYLAND_DISPLAY"};
    setup.errorFile = errorFile_;
    if (display.empty()) {
        setup.unset.push_back("DISPLAY");
    } else {
        setup.environment.push_back("DISPLAY=" + display);
    }
    process_ = startProcess(command, setup);
}

Child::~Child() {
    if (!exitCode_) stopProcess(process_, milliseconds(2000));
    std::remove(errorFile_.c_str());
}

std::optional<int> Child::waitForExit(milliseconds limit) {
    if (!exitCode_) exitCode_ = ::waitForExit(process_, limit);
    return exitCode_;
}

bool Child::running() { return !waitForExit(milliseconds(0)); }

std::string Child::errorOutput() const {
    std::ifstream in(errorFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int runTool(const std::vector<std::string>& command, const std::string& display) {
    Child tool(command, display);
    return tool.waitForExit(milliseconds(10000)).value_or(-1);
}

WindowWatch::WindowWatch(XvfbScreen& screen) : screen_(screen.screen()) {
    collectWindowEvents(screen_);
    createdBefore_ = screen_.createdWindows;
}

bool WindowWatch::waitForMappedWindow(milliseconds limit) {
    return ::waitForMappedWindow(screen_, limit);
}

int WindowWatch::windowsCreated() {
    collectWindowEvents(screen_);
    return screen_.createdWindows - createdBefore_;
}

std::optional<RgbImage> takeScreenshot(XvfbScreen& screen, const std::string& file) {
    RgbImage image = captureScreen(screen.screen());
    if (image.pixels.empty()) return std::nullopt;
    writePng(image, file);
    return image;
}

std::set<std::uint32_t> convertedPaletteColours(const std::string& imageFile) {
    const auto palette = convertedPalette(imageFile);
    return {palette.begin(), palette.end()};
}

}  // namespace desktop_test
