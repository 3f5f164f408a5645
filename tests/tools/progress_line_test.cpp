// The progress line of long runs: what it says, when it shows, and that
// only a terminal gets it.
#include "tools/frame/progress_line.h"

#include "tests/tools/frame_tool_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using namespace std::chrono_literals;

TEST(ProgressText, SaysFramesRateAndTimeLeft) {
    EXPECT_EQ(progressText(120, 1000, 2.5), "120/1000 frames, 48.0 frames/s, 0:18 left");
    EXPECT_EQ(progressText(1, 100000, 0.5), "1/100000 frames, 2.0 frames/s, 833:20 left");
    EXPECT_EQ(progressText(0, 10, 1.0), "0/10 frames, 0.0 frames/s, time left unknown");
}

std::string contents(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    for (int ch; (ch = std::fgetc(file)) != EOF;) text += static_cast<char>(ch);
    return text;
}

// Quiet through the first second, then at most four redraws a second, each
// over the last; erased at the end so the next line starts clean.
TEST(ProgressLine, ShowsAfterASecondRedrawsInPlaceAndIsErased) {
    std::FILE* terminal = std::tmpfile();
    const auto start = ProgressLine::Clock::time_point{} + 100s;
    ProgressLine line;
    line.terminal = terminal;
    line.total = 100;
    line.start = start;
    updateProgress(line, 10, start + 900ms);
    EXPECT_EQ(contents(terminal), "");
    updateProgress(line, 11, start + 1000ms);
    updateProgress(line, 12, start + 1100ms);  // too soon to redraw
    updateProgress(line, 20, start + 2000ms);
    updateProgress(line, 100, start + 2300ms);  // done: the end erases it
    endProgress(line);
    EXPECT_EQ(contents(terminal),
              "\rmarevo-frame: 11/100 frames, 11.0 frames/s, 0:08 left\033[K"
              "\rmarevo-frame: 20/100 frames, 10.0 frames/s, 0:08 left\033[K"
              "\r\033[K");
    std::fclose(terminal);
}

TEST(ProgressLine, ShowsNothingWhereStderrIsNoTerminal) {
    std::FILE* file = std::tmpfile();
    ProgressLine line = startProgress(file, 100, ProgressLine::Clock::now());
    updateProgress(line, 50, ProgressLine::Clock::now() + 5s);
    endProgress(line);
    EXPECT_EQ(contents(file), "");
    std::fclose(file);
}

// The tool on a terminal shows the line during a long GIF and erases it;
// with stderr in a file the same run writes nothing there.
TEST_F(FrameTool, ShowsProgressOnATerminalOnly) {
    const std::vector<std::string> arguments{"--gif", "a.gif", "--seconds",
                                             "24"};  // 600 frames, seconds of work
    const ToolResult shown = runOnTerminal(arguments);
    EXPECT_EQ(shown.exitCode, 0) << shown.errors;
    EXPECT_NE(shown.errors.find("\rmarevo-frame: "), std::string::npos) << shown.errors;
    EXPECT_NE(shown.errors.find("/600 frames, "), std::string::npos) << shown.errors;
    EXPECT_NE(shown.errors.find(" left\033[K"), std::string::npos) << shown.errors;
    ASSERT_GE(shown.errors.size(), 4u);
    EXPECT_EQ(shown.errors.substr(shown.errors.size() - 4), "\r\033[K") << shown.errors;

    const ToolResult quiet = run("--gif a.gif --seconds 24");
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.errors, "");
}

}  // namespace
