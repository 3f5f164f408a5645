// The fixture of the tests of the saver as the Debian package installs it,
// under the real saver daemons: the package unpacked, an unprivileged
// user's home, a private 16:9 Xvfb screen (so the bars show), and the checks
// of the effect on it.
#pragma once

#include "daemon_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace desktop_test {

inline constexpr int screenWidth = 1280;
inline constexpr int screenHeight = 720;

inline const std::string hackPath = "/usr/libexec/xscreensaver/marevo";
inline const std::string securelockSaverPath = "/usr/libexec/xsecurelock/saver_marevo";

class SaverUnderDaemons : public testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool", "setpriv", "dpkg-deb"})
            ASSERT_FALSE(findTool(tool).empty()) << tool << " is needed";
        package = std::make_unique<StagedPackage>(MAREVO_DEB);
        ASSERT_TRUE(package->ready()) << "cannot unpack " << MAREVO_DEB;
        home = std::make_unique<TemporaryFolder>(true);
        ASSERT_FALSE(home->path().empty());
        // Under the sanitizers: leak reports only for our own code, from a
        // file the user nobody can read.
        std::ifstream suppressions(MAREVO_LEAK_SUPPRESSIONS);
        ASSERT_TRUE(home->write("leaks.txt",
                                std::string{std::istreambuf_iterator<char>(suppressions), {}}));
        screen = std::make_unique<XvfbScreen>(screenWidth, screenHeight);
        ASSERT_TRUE(screen->running());
    }

    std::vector<std::string> environment(std::vector<std::string> more = {}) const {
        more.push_back("LSAN_OPTIONS=suppressions=" + home->path() + "/leaks.txt");
        return more;
    }

    std::vector<std::string> saverCommand(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), package->path(hackPath));
        return arguments;
    }

    RgbImage screenshot(const std::string& name) {
        const std::optional<RgbImage> shot =
            takeScreenshot(*screen, testing::TempDir() + "marevo-daemon-" + name + ".png");
        EXPECT_TRUE(shot.has_value()) << "the screen could not be read";
        return shot.value_or(RgbImage{});
    }

    void xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{findTool("xdotool")};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ASSERT_EQ(runTool(command, screen->display()), 0);
    }

    // The effect fitted into the window area, palette colours only, black bars.
    static void expectEffect(const RgbImage& shot, int x, int y, int width, int height) {
        static const std::set<std::uint32_t> palette = convertedPaletteColours(MAREVO_IMAGE_FILE);
        expectEffectIn(shot, palette, 60u, x, y, width, height);
    }

    // The same on a screen of any depth, read at its visual's precision
    // (the screenshot file is written at depth 24 only).
    void expectEffectOnScreen(const std::string& name, int x, int y, int width, int height) {
        if (depth == 24) return expectEffect(screenshot(name), x, y, width, height);
        const std::optional<ScreenColours> shown = readScreen(*screen);
        ASSERT_TRUE(shown.has_value()) << "the screen could not be read";
        const RgbImage shot{shown->width, shown->height, shown->pixels};
        // Fewer distinct colours where the fields are narrow.
        expectEffectIn(shot, paletteAsShown(MAREVO_IMAGE_FILE, *shown), 30u, x, y, width, height);
    }

    static void expectEffectIn(const RgbImage& shot, const std::set<std::uint32_t>& palette,
                               std::size_t fewestColours, int x, int y, int width, int height) {
        ASSERT_GE(shot.width, x + width);
        ASSERT_GE(shot.height, y + height);
        const FittedFrame frame = examineFittedFrame(shot, x, y, width, height, palette);
        EXPECT_EQ(frame.litBarPixels, 0) << "the bars are black";
        EXPECT_EQ(frame.pixelsOutsidePalette, 0) << "every colour is one of the palette's";
        EXPECT_GT(frame.distinctColours, fewestColours) << "a lit relief, not a flat frame";
        EXPECT_GT(frame.litFramePixels, frame.framePixels / 10) << "the light spot shows";
    }

    std::unique_ptr<StagedPackage> package;
    std::unique_ptr<TemporaryFolder> home;
    std::unique_ptr<XvfbScreen> screen;
    int depth = 24;  // of the screen
};

// The daemon's log names each hack it launches: pid and window.
struct Launch {
    int pid = 0;
    unsigned long window = 0;
};
// Every launch of a hack whose command holds `hack`, in order.
inline std::vector<Launch> launchesIn(const std::string& log, const std::string& hack) {
    const std::regex forked("forked \"[^\"]*" + hack +
                            R"([^"]*" in pid (\d+) on window (0x[0-9a-fA-F]+))");
    std::vector<Launch> launches;
    for (auto match = std::sregex_iterator(log.begin(), log.end(), forked);
         match != std::sregex_iterator(); ++match)
        launches.push_back({std::stoi((*match)[1]), std::stoul((*match)[2], nullptr, 16)});
    return launches;
}

inline std::optional<Launch> launchIn(const std::string& log) {
    const std::vector<Launch> launches = launchesIn(log, "marevo");
    if (launches.empty()) return std::nullopt;
    return launches.front();
}

}  // namespace desktop_test
