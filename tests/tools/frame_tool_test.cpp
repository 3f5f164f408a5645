// marevo-frame's PNGs and command line.
#include "tests/tools/frame_tool_fixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST_F(FrameTool, WritesAnIndexedFrameInTheImagesPalette) {
    // The two clocks differ, so a tool that swapped them or used one for both would be held to a
    // frame rendered from the right pair.
    const ToolResult result = run("--clock 31337 --scroll-clock 999 --out f.png");
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.errors, "");
    const DecodedPng image = decodePng(directory / "f.png");
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    EXPECT_EQ(image.depth, 8);
    EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(image.palette, imagePalette());
    EXPECT_EQ(image.pixels, expectedFrame(31337, 999));
    // Nothing but the target may remain, so a temporary file left behind fails here.
    EXPECT_EQ(files(), std::vector<std::string>{"f.png"});
}

// The step is added modulo 2^32: 4294967290 + 5 is 4294967295, and 5 more gives 4294967300 -
// 4294967296 = 4. Without --scroll-clock the scroll clock is expected to take the same readings as
// the light clock.
TEST_F(FrameTool, WritesANumberedSequenceThatWrapsWithTheClock) {
    ASSERT_EQ(run("--clock 4294967290 --frames 3 --step 5 --out seq.png").exitCode, 0);
    EXPECT_EQ(files(), (std::vector<std::string>{"seq-0000.png", "seq-0001.png", "seq-0002.png"}));
    EXPECT_EQ(decodePng(directory / "seq-0001.png").pixels,
              expectedFrame(4294967295u, 4294967295u));
    EXPECT_EQ(decodePng(directory / "seq-0002.png").pixels, expectedFrame(4, 4));
}

TEST_F(FrameTool, RejectsBadCommandLinesWithOneLineAndNoFile) {
    // This folder is both a target that cannot be written as a file and a place where a stray
    // temporary would show.
    fs::create_directories(directory / "folder");
    // Each pair holds shell words and a piece of the message they must cause; '' reaches the tool
    // as an empty argument. The frame counts follow from 25 frames a second when --fps is absent:
    // 0.01 s gives 0.25 of a frame, so 0, and 4001 s gives 100025, just past the limit that 4000 s
    // would meet exactly. 4294967296 is 2^32, which would turn into 0 if cut to 32 bits.
    const std::pair<const char*, const char*> cases[] = {
        {"--clock 0 --out f.png --bogus", "unknown argument"},
        {"--out f.png --clock", "missing value"},
        {"--clock abc --out f.png", "--clock"},
        {"--clock -1 --out f.png", "--clock"},
        {"--clock 4294967296 --out f.png", "--clock"},
        {"--clock 12x --out f.png", "--clock"},
        {"--scroll-clock 99999999999 --out f.png", "--scroll-clock"},
        // One range for the count, whatever is wrong with it.
        {"--frames 0 --out f.png", "--frames needs a count from 1 to 100000, not '0'"},
        {"--frames -3 --out f.png", "--frames needs a count from 1 to 100000, not '-3'"},
        {"--frames 100001 --out f.png", "--frames needs a count from 1 to 100000, not '100001'"},
        {"--frames 4294967296 --out f.png", "--frames needs a count from 1 to 100000"},
        {"--step '' --frames 2 --out f.png", "--step"},
        {"--clock 0", "--out"},
        {"--out ''", "empty file name"},
        {"--out no/such/folder/f.png",
         "cannot write no/such/folder/f.png: No such file or directory"},
        {"--out folder", "cannot write folder: Is a directory"},
        {"--out folder/", "cannot write folder/: Is a directory"},
        {"--out .", "cannot write .: Is a directory"},
        {"--out new/", "cannot write new/: Is a directory"},
        {"--out - --frames 2", "--frames writes numbered files"},
        // The GIF's own flags.
        {"--gif a.gif", "a GIF needs its length"},
        {"--gif a.gif --seconds 0", "--seconds needs a length above 0"},
        {"--gif a.gif --seconds 2.", "--seconds"},
        {"--gif a.gif --seconds 1.0001", "--seconds"},
        {"--gif a.gif --seconds -1", "--seconds"},
        {"--gif a.gif --seconds 1 --fps 0", "--fps needs a rate from 1 to 50"},
        {"--gif a.gif --seconds 1 --fps 51", "--fps needs a rate from 1 to 50"},
        {"--gif a.gif --seconds 0.01",
         "--seconds and --fps give 0 frames; the GIF needs a count from 1 to 100000"},
        {"--gif a.gif --seconds 4001",
         "give 100025 frames; the GIF needs a count from 1 to 100000"},
        {"--gif a.gif --seconds 1 --shrink 3", "--shrink needs 1, 2 or 4"},
        {"--gif a.gif --seconds 1 --out f.png", "either --out"},
        {"--gif a.gif --seconds 1 --frames 3", "--frames and --step make PNG sequences"},
        {"--gif a.gif --seconds 1 --step 3", "--frames and --step make PNG sequences"},
        {"--out f.png --seconds 2", "are for a GIF"},
        {"--out f.png --fps 10", "are for a GIF"},
        {"--gif ''", "empty file name after --gif"},
        {"--gif folder --seconds 1", "cannot write folder: Is a directory"},
        {"--gif no/such/folder/a.gif --seconds 1",
         "cannot write no/such/folder/a.gif: No such file"},
    };
    for (const auto& [arguments, reason] : cases) {
        const ToolResult result = run(arguments);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the streamed
        // arguments name the case at fault.
        EXPECT_EQ(result.exitCode, 2) << arguments;
        EXPECT_NE(result.errors.find(reason), std::string::npos)
            << arguments << ": " << result.errors;
        // rfind with position 0 can match only at the start, so this tests for a prefix without
        // searching the rest.
        EXPECT_EQ(result.errors.rfind("marevo-frame: ", 0), 0u) << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
        EXPECT_EQ(files(), std::vector<std::string>{"folder"}) << arguments;
        // files() does not look inside folders, so the subfolder needs its own check.
        EXPECT_TRUE(fs::is_empty(directory / "folder")) << arguments;
    }
}

// Leading zeros are the same number; the range is what counts.
TEST_F(FrameTool, AcceptsLeadingZeros) {
    // Frame 1 is one step of 9 on: the light clock is 5 + 9 = 14, and the scroll clock 4294967295
    // + 9 wraps to 8. The padded clocks have more than ten digits, so a limit on length alone
    // would refuse them.
    const ToolResult result =
        run("--clock 00000000005 --scroll-clock 0004294967295 --frames 002 --step 0009 "
            "--out z.png");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(decodePng(directory / "z-0001.png").pixels, expectedFrame(14, 8));
    EXPECT_EQ(run("--gif a.gif --seconds 00.5 --fps 0010 --shrink 2").exitCode, 0);
    // Padding must not hide a value that is too large: this is still 2^32, one past the range.
    EXPECT_NE(run("--clock 04294967296 --out z.png").exitCode, 0);
}

// A bad value is shown with its control bytes escaped, on one line, so a
// terminal's escape sequence in it reaches the terminal as text only.
TEST_F(FrameTool, ShowsABadValueWithItsControlBytesEscaped) {
    // The shell's printf makes the real control bytes, and the expected text holds their escapes
    // as plain characters. A backslash is escaped as well, to \x5c, so a typed backslash cannot
    // pass for an escape. The x after \n matters because $(...) strips trailing newlines. In the
    // last case 50 digits and an x make 51 characters, too long to be shown whole.
    const std::pair<const char*, const char*> cases[] = {
        {"--clock \"$(printf '1\\033[2J\\nx')\" --out f.png",
         "marevo-frame: --clock needs a whole number from 0 to 4294967295, not "
         "'1\\x1b[2J\\x0ax'\n"},
        {"--frames \"$(printf '\\007\\\\')\" --out f.png",
         "marevo-frame: --frames needs a count from 1 to 100000, not '\\x07\\x5c'\n"},
        {"\"$(printf -- '--x\\033')\"", "marevo-frame: unknown argument '--x\\x1b'\n"},
        {"--seconds 1 --gif a.gif --fps \"$(printf '%050d' 7)x\"",
         "marevo-frame: --fps needs a rate from 1 to 50 frames a second, not "
         "'0000000000000000000000000000000000000000' (cut short)\n"},
    };
    for (const auto& [arguments, errors] : cases) {
        const ToolResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments;
        // The whole text is compared, not a piece of it, so a raw control byte or a second line
        // fails.
        EXPECT_EQ(result.errors, errors) << arguments;
    }
    EXPECT_TRUE(files().empty());
}

// The temporary is named apart from the target, so any name the folder
// takes can be written: here 250 characters, under the usual 255.
TEST_F(FrameTool, WritesNamesAsLongAsTheFolderAllows) {
    const std::string png = std::string(246, 'p') + ".png";
    const std::string gif = std::string(246, 'g') + ".gif";
    const ToolResult pngResult = run("--out " + png);
    EXPECT_EQ(pngResult.exitCode, 0) << pngResult.errors;
    // At the default 25 frames a second, 0.08 s makes a GIF of 2 frames, which keeps the run
    // short.
    const ToolResult gifResult = run("--gif " + gif + " --seconds 0.08");
    EXPECT_EQ(gifResult.exitCode, 0) << gifResult.errors;
    // files() is sorted, so the name of g's comes before the name of p's.
    EXPECT_EQ(files(), (std::vector<std::string>{gif, png}));
    EXPECT_EQ(decodePng(directory / png).pixels, expectedFrame(0, 0));
}

TEST_F(FrameTool, ASequenceThatFailsPartWayKeepsTheFramesWrittenAndSaysHowMany) {
    // A folder under the third frame's name makes that write fail after frames 0 and 1 are done,
    // hence 2 of 5 in the message.
    fs::create_directories(directory / "seq-0002.png");  // frame 2 cannot be written
    const ToolResult result = run("--frames 5 --step 7 --out seq.png");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.errors,
              "marevo-frame: cannot write seq-0002.png: Is a directory (2 of 5 frames written)\n");
    // The last name is the folder made above. The absence of seq-0003.png and seq-0004.png shows
    // that the run stops at the first failure.
    EXPECT_EQ(files(), (std::vector<std::string>{"seq-0000.png", "seq-0001.png", "seq-0002.png"}));
    EXPECT_EQ(decodePng(directory / "seq-0001.png").pixels, expectedFrame(7, 7));
}

}  // namespace
