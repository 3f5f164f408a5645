// The command line decides whether the saver runs at all.
#include "shell/run_mode.h"

#include "tests/system/saver_run.h"

#include <gtest/gtest.h>

namespace {

using saver_test::freshDesktop;
using saver_test::runWinMain;

struct CommandLineCase {
    const char* commandLine;
    RunMode mode;
};

const CommandLineCase commandLineCases[] = {
    {"", runSaver},
    {"   ", runSaver},
    {": :", runSaver},
    {"/c", endAtOnce},
    {"/C", endAtOnce},
    {"-c", endAtOnce},
    {"-C", endAtOnce},
    {"c", endAtOnce},
    {"C", endAtOnce},
    {"/p", endAtOnce},
    {"/P", endAtOnce},
    {"-p", endAtOnce},
    {"-P", endAtOnce},
    {"p", endAtOnce},
    {"P", endAtOnce},
    {"/c:1234", endAtOnce},           // the colon ends the token
    {"/p 1234", endAtOnce},           // so does the blank
    {"c:\\saver\\x.scr", endAtOnce},  // a drive path starting with c:
    {"P:", endAtOnce},
    {"::/p", endAtOnce},  // leading blanks and colons are skipped
    {"  /c", endAtOnce},
    {"/s", runSaver},
    {"/S", runSaver},
    {"-S", runSaver},
    {"s", runSaver},
    {"/CONFIG", runSaver},  // whole tokens only
    {"/P1", runSaver},
    {"/SAVE", runSaver},
    {"/c\t5", runSaver},  // a tab belongs to the token
    {"\t/c", runSaver},
    {"/s /c", runSaver},  // only the first token counts
    {"/c /s", endAtOnce},
    {"\xe3/c", runSaver},  // bytes from 0x80 up are left alone
    {"/\xc3", runSaver},
    {"//c", runSaver},
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << '"' << c.commandLine << "\" -> " << (c.mode == endAtOnce ? "endAtOnce" : "runSaver");
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, SelectsTheRunMode) {
    EXPECT_EQ(selectRunMode(GetParam().commandLine), GetParam().mode);
}

// The run mode's consequence for the process: an end with 1 before any
// window or display mode exists, or the saver running until a key.
TEST_P(CommandLine, EndsAtOnceOrRunsTheSaver) {
    freshDesktop(1);
    sim::onFrame(1, sim::keyDown('A'));
    const int exitCode = runWinMain(GetParam().commandLine);

    if (GetParam().mode == endAtOnce) {
        EXPECT_EQ(exitCode, 1);
        EXPECT_TRUE(sim::windows().empty());
        EXPECT_EQ(sim::countCalls("RegisterClassA"), 0);
        EXPECT_EQ(sim::countCalls("DirectDrawEnumerateExA"), 0);
        EXPECT_EQ(sim::countCalls("SetDisplayMode"), 0);
        EXPECT_EQ(sim::display(0).mode.width, 1024u);
        EXPECT_EQ(sim::display(0).mode.bitsPerPixel, 32u);
    } else {
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(sim::countCalls("CreateWindowExA"), 1);
        EXPECT_EQ(sim::countCalls("SetDisplayMode"), 1);
        EXPECT_EQ(sim::verticalBlankCount(), 1);
        EXPECT_TRUE(sim::nothingLeaked());
    }
}

INSTANTIATE_TEST_SUITE_P(RunModes, CommandLine, ::testing::ValuesIn(commandLineCases));

TEST(RunModeText, NullCommandLineRunsTheSaver) { EXPECT_EQ(selectRunMode(nullptr), runSaver); }

}  // namespace
