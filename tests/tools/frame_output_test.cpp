// Where marevo-frame's files go: links, pipes, devices, standard output, a
// full disk, and a run stopped by a signal.
#include "tests/support/child_process.h"
#include "tests/tools/frame_tool_fixture.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using FrameOutput = FrameTool;

// Device nodes and /dev/stdout are written in place, never replaced by a
// regular file; a full device is an error of one line. As root the run sees
// a private /dev; as anyone else the real one, which it cannot change.
TEST_F(FrameOutput, WritesDevicesAndStandardOutputInPlace) {
    if (runningAsRoot() && !privateMountsWork()) {
        GTEST_SKIP() << "as root only with a private /dev, and unshare -m does not work here";
    }
    struct Case {
        const char* commandLine;
        int exitCode;
        const char* errors;
        bool wroteFrame;  // got.png holds the frame
    };
    const Case cases[] = {
        {"\"$TOOL\" --out /dev/null", 0, "", false},
        {"\"$TOOL\" --out /dev/full", 2,
         "marevo-frame: cannot write /dev/full: No space left on device\n", false},
        {"\"$TOOL\" --gif /dev/full --seconds 0.2", 2,
         "marevo-frame: cannot write /dev/full: No space left on device\n", false},
        {"\"$TOOL\" --out /dev/stdout >got.png", 0, "", true},
        {"\"$TOOL\" --out - >got.png", 0, "", true},
        {"\"$TOOL\" --out - | cat >got.png", 0, "", true},
    };
    for (const Case& c : cases) {
        // A device replaced by a file shows up as an extra line.
        const std::string commandLine =
            std::string(c.commandLine) +
            "\nstatus=$?\n"
            "[ -c /dev/null ] && [ -c /dev/full ] && [ -L /dev/stdout ] || "
            "echo 'a device was replaced' >&2\n"
            "exit $status";
        const ToolResult result =
            privateMountsWork() ? runWithPrivateDev(commandLine) : runShell(commandLine);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.commandLine;
        EXPECT_EQ(result.errors, c.errors) << c.commandLine;
        if (c.wroteFrame) {
            EXPECT_EQ(decodePng(directory / "got.png").pixels, expectedFrame(0, 0))
                << c.commandLine;
        }
        fs::remove(directory / "got.png");
        EXPECT_TRUE(files().empty()) << c.commandLine;
    }
}

// A PNG's or GIF's bytes would only garble a terminal: one line and exit 2.
TEST_F(FrameOutput, WritesNoFramesToATerminal) {
    const ToolResult shown = runOnTerminal({"--out", "-"});
    EXPECT_EQ(shown.exitCode, 2);
    EXPECT_EQ(shown.errors,
              "marevo-frame: standard output is a terminal: redirect it to a file or a pipe\r\n");
    EXPECT_TRUE(files().empty());
}

TEST_F(FrameOutput, WritesIntoAFifoAndKeepsIt) {
    ASSERT_EQ(mkfifo((directory / "pipe").c_str(), 0600), 0);
    // The reader gives up after a while, so a tool that never opens the FIFO
    // fails the test instead of hanging it.
    const ToolResult result = runShell(
        "timeout 20 cat pipe >got.png &\n\"$TOOL\" --clock 77 --out pipe\n"
        "status=$?\nwait\nexit $status");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(directory / "pipe")));
    EXPECT_EQ(decodePng(directory / "got.png").pixels, expectedFrame(77, 77));
    EXPECT_EQ(files(), (std::vector<std::string>{"got.png", "pipe"}));
}

// Through a link the file it names is replaced, whole, and the link stays:
// an existing file keeps its permissions (and, run by root, its owner), a
// dangling link gets its file.
TEST_F(FrameOutput, ReplacesTheFileALinkNamesAndKeepsTheLink) {
    fs::create_directories(directory / "folder");
    { std::ofstream(directory / "folder/old.png") << "old"; }
    fs::permissions(directory / "folder/old.png", fs::perms::owner_read | fs::perms::owner_write);
    const uid_t owner = runningAsRoot() ? 65534 : geteuid();
    if (runningAsRoot()) {
        ASSERT_EQ(chown((directory / "folder/old.png").c_str(), owner, owner), 0);
    }
    fs::create_symlink("folder/old.png", directory / "first.png");
    fs::create_symlink("first.png", directory / "second.png");              // a chain of links
    fs::create_symlink("../fresh.png", directory / "folder/dangling.png");  // names no file yet
    ASSERT_EQ(run("--clock 5 --out second.png").exitCode, 0);
    ASSERT_EQ(run("--clock 6 --out folder/dangling.png").exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(directory / "first.png"));
    EXPECT_TRUE(fs::is_symlink(directory / "second.png"));
    EXPECT_TRUE(fs::is_symlink(directory / "folder/dangling.png"));
    EXPECT_EQ(decodePng(directory / "folder/old.png").pixels, expectedFrame(5, 5));
    EXPECT_EQ(fs::status(directory / "folder/old.png").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    struct stat status;
    ASSERT_EQ(stat((directory / "folder/old.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(decodePng(directory / "fresh.png").pixels, expectedFrame(6, 6));
    EXPECT_EQ(files(),
              (std::vector<std::string>{"first.png", "folder", "fresh.png", "second.png"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(directory / "folder"), fs::directory_iterator()),
              2);
}

// A full disk: one line of the tool's own (no "libpng error" from the
// encoder), and no temporary left in the folder.
TEST_F(FrameOutput, AFullDiskGivesOneLineAndLeavesNothing) {
    if (!privateMountsWork()) GTEST_SKIP() << "a small private tmpfs needs root and unshare -m";
    fs::create_directories(directory / "small");
    const ToolResult result = runShell(
        "exec unshare -m sh -c 'mount -t tmpfs -o size=64k marevo-small small && "
        "\"$TOOL\" --out small/f.png; echo $? >small-png.txt; "
        "\"$TOOL\" --frames 3 --out small/s.png; echo $? >small-seq.txt; "
        "\"$TOOL\" --gif small/a.gif --seconds 1; echo $? >small-gif.txt; "
        "ls -A small >left.txt'");
    EXPECT_EQ(result.errors,
              "marevo-frame: cannot write small/f.png: No space left on device\n"
              "marevo-frame: cannot write small/s-0000.png: No space left on device (0 of 3 frames "
              "written)\n"
              "marevo-frame: cannot write small/a.gif: No space left on device\n");
    EXPECT_EQ(read("small-png.txt") + read("small-seq.txt") + read("small-gif.txt"), "2\n2\n2\n");
    EXPECT_EQ(read("left.txt"), "");
}

// Past a file-size limit (ulimit -f) a write fails: the same one line and
// exit 2 as a full disk, not death by SIGXFSZ, and no temporary left.
TEST_F(FrameOutput, AFileSizeLimitIsAWriteErrorOfOneLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"--out f.png", "marevo-frame: cannot write f.png: File too large\n"},
        {"--frames 3 --out s.png",
         "marevo-frame: cannot write s-0000.png: File too large (0 of 3 frames written)\n"},
        {"--gif a.gif --seconds 2", "marevo-frame: cannot write a.gif: File too large\n"},
    };
    for (const auto& [arguments, errors] : cases) {
        const ToolResult result =
            runShell(std::string("ulimit -f 8 && exec \"$TOOL\" ") + arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_EQ(result.errors, errors) << arguments;
        EXPECT_TRUE(files().empty()) << arguments;
    }
}

struct StoppedRun {
    const char* name;
    int signalNumber;
};

void PrintTo(const StoppedRun& run, std::ostream* out) { *out << run.name; }

class StoppedFrameRun : public FrameTool, public testing::WithParamInterface<StoppedRun> {};

ChildProcess startTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{MAREVO_FRAME_TOOL};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return startProcess(argv, ProcessSetup{});
}

bool waitForFiles(const FrameTool& test, std::size_t count) {
    for (int i = 0; i < 2000 && test.files().size() < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return test.files().size() >= count;
}

// The tool dies of the signal as it should, and what is left is complete
// frames only: the temporary being written is gone.
TEST_P(StoppedFrameRun, LeavesOnlyCompleteFiles) {
    const int signalNumber = GetParam().signalNumber;
    struct sigaction inherited = {};
    sigaction(signalNumber, nullptr, &inherited);
    if (inherited.sa_handler == SIG_IGN) {
        GTEST_SKIP()
            << "the signal is ignored here (as under nohup), and the tool rightly keeps it so";
    }
    for (int round = 0; round < 3; ++round) {
        ChildProcess sequence =
            startTool({"--frames", "1000", "--out", (directory / "seq.png").string()});
        ASSERT_TRUE(waitForFiles(*this, 3));
        kill(sequence.pid, signalNumber);
        EXPECT_EQ(waitForExit(sequence, std::chrono::seconds(10)), 128 + signalNumber);
        killProcess(sequence);
        const std::vector<std::string> names = files();
        ASSERT_GE(names.size(), 2u);
        for (const std::string& name : names) {
            EXPECT_TRUE(std::regex_match(name, std::regex("seq-[0-9]{4}\\.png"))) << name;
        }
        EXPECT_EQ(decodePng(directory / names.back()).pixels.size(), std::size_t{640 * 480})
            << names.back();
        for (const std::string& name : names) fs::remove(directory / name);
    }
    // A GIF is one file: stopped before its end, nothing of it stays.
    ChildProcess gif = startTool({"--gif", (directory / "a.gif").string(), "--seconds", "1000"});
    ASSERT_TRUE(waitForFiles(*this, 1));  // the temporary, being written
    kill(gif.pid, signalNumber);
    EXPECT_EQ(waitForExit(gif, std::chrono::seconds(10)), 128 + signalNumber);
    killProcess(gif);
    EXPECT_TRUE(files().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, StoppedFrameRun,
    testing::Values(StoppedRun{"Interrupt", SIGINT}, StoppedRun{"Terminate", SIGTERM},
                    StoppedRun{"HangUp", SIGHUP}, StoppedRun{"Quit", SIGQUIT},
                    StoppedRun{"User1", SIGUSR1}, StoppedRun{"User2", SIGUSR2},
                    StoppedRun{"Alarm", SIGALRM}, StoppedRun{"CpuLimit", SIGXCPU},
                    StoppedRun{"RealTime", SIGRTMIN + 1}),
    [](const testing::TestParamInfo<StoppedRun>& info) { return info.param.name; });

}  // namespace
