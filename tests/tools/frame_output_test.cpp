// Where marevo-frame's files go: links, pipes, devices, standard output, a
// full disk, and a run stopped by a signal.
#include "tests/support/child_process.h"
#include "tests/support/nobody.h"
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

// In a folder shared by all (sticky, writable for all, as /tmp is) another
// user's link is not followed, as the kernel's fs.protected_symlinks would
// not: a root run must not replace the root-only file it names. The run's
// own link there still is.
TEST_F(FrameOutput, FollowsNoOtherUsersLinkInASharedFolder) {
    if (!runningAsRoot()) GTEST_SKIP() << "a link owned by another user needs root";
    const Nobody user = nobody();
    fs::create_directories(directory / "shared");
    fs::permissions(directory / "shared", fs::perms::all | fs::perms::sticky_bit);
    { std::ofstream(directory / "secret") << "root only"; }
    fs::permissions(directory / "secret", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("../secret", directory / "shared/frame.png");
    ASSERT_EQ(lchown((directory / "shared/frame.png").c_str(), user.uid, user.gid), 0);
    fs::create_symlink("../own.png", directory / "shared/own.png");
    const char* const refusal =
        ": it is another user's symbolic link in a folder shared by all (sticky and writable for "
        "all), so it is not followed";
    const ToolResult refused = run("--out shared/frame.png");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.errors,
              std::string("marevo-frame: cannot write shared/frame.png") + refusal + "\n");
    const ToolResult gif = run("--gif shared/frame.png --seconds 0.1");
    EXPECT_EQ(gif.exitCode, 2);
    EXPECT_EQ(gif.errors, std::string("marevo-frame: cannot write shared/frame.png") + refusal + "\n");
    EXPECT_TRUE(read("secret") == "root only") << "the root-only file was replaced";
    EXPECT_TRUE(fs::is_symlink(directory / "shared/frame.png"));
    ASSERT_EQ(run("--clock 3 --out shared/own.png").exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(directory / "shared/own.png"));
    EXPECT_EQ(decodePng(directory / "own.png").pixels, expectedFrame(3, 3));
    EXPECT_EQ(files(), (std::vector<std::string>{"own.png", "secret", "shared"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(directory / "shared"), fs::directory_iterator()),
              2);
}

// --frames writes numbered files beside its name: a device, a pipe or
// standard output cannot have them, so it is one line and exit 2, and
// nothing appears beside the device (no /dev/null-0000.png).
TEST_F(FrameOutput, RefusesASequenceIntoADeviceOrAPipe) {
    ASSERT_EQ(mkfifo((directory / "pipe").c_str(), 0600), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"--frames 3 --out /dev/null",
         "marevo-frame: --frames writes numbered files (NAME-0000.png ...), and /dev/null is a "
         "device or a pipe: give a file name after --out\n"},
        {"--frames 3 --out pipe",
         "marevo-frame: --frames writes numbered files (NAME-0000.png ...), and pipe is a device "
         "or a pipe: give a file name after --out\n"},
        {"--frames 3 --out /dev/stdout",
         "marevo-frame: --frames writes numbered files (NAME-0000.png ...), and /dev/stdout is a "
         "device or a pipe: give a file name after --out\n"},
        {"--frames 3 --out -",
         "marevo-frame: --frames writes numbered files: give a file name after --out, not -\n"},
    };
    for (const auto& [arguments, errors] : cases) {
        const std::string commandLine = std::string("\"$TOOL\" ") + arguments +
                                        " </dev/null | cat >/dev/null\nstatus=$?\n"
                                        "ls -A /dev | grep -- -0000 >&2\nexit $status";
        const ToolResult result =
            privateMountsWork() ? runWithPrivateDev(commandLine) : runShell(commandLine);
        EXPECT_EQ(result.errors, errors) << arguments;
        EXPECT_EQ(files(), (std::vector<std::string>{"pipe"})) << arguments;
    }
    // The exit status, without the pipe after it.
    EXPECT_EQ(run("--frames 3 --out pipe").exitCode, 2);
}

// A file name in an error line is shown on one line and cannot move the
// terminal: control bytes, broken UTF-8, C1 controls, bidirectional
// overrides and the backslash as \xNN, as the clock values are; letters of
// any script stay as they are.
TEST_F(FrameOutput, ShowsFileNamesInErrorsOnOneLine) {
    // The names as printf (dash's) writes them: octal escapes.
    const std::pair<const char*, const char*> cases[] = {
        {"--out \"$(printf 'no\\ndir/x.png')\"", "cannot write no\\x0adir/x.png"},
        {"--out \"$(printf 'no\\033[2Jdir/x.png')\"", "cannot write no\\x1b[2Jdir/x.png"},
        {"--out \"$(printf '\\302\\2332Jno/x.png')\"", "cannot write \\xc2\\x9b2Jno/x.png"},
        {"--out \"$(printf '\\342\\200\\256gnp.x/no')\"", "cannot write \\xe2\\x80\\xaegnp.x/no"},
        {"--out \"$(printf 'no\\377\\303/x.png')\"", "cannot write no\\xff\\xc3/x.png"},
        {"--out 'no\\dir/x.png'", "cannot write no\\x5cdir/x.png"},
        {"--out 'Grüße/日本/x.png'", "cannot write Grüße/日本/x.png"},
        {"--gif \"$(printf 'no\\rdir/a.gif')\" --seconds 0.1", "cannot write no\\x0ddir/a.gif"},
    };
    for (const auto& [arguments, error] : cases) {
        const ToolResult shown = run(arguments);
        EXPECT_EQ(shown.exitCode, 2) << arguments;
        EXPECT_EQ(shown.errors, std::string("marevo-frame: ") + error + ": No such file or directory\n")
            << arguments;
    }
    const ToolResult sequence = run("--frames 2 --out \"$(printf 'no\\tdir/s.png')\"");
    EXPECT_EQ(sequence.errors,
              "marevo-frame: cannot write no\\x09dir/s-0000.png: No such file or directory (0 of 2 "
              "frames written)\n");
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
