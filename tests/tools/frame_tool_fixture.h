// Runs marevo-frame in a fresh folder of its own and reads what it wrote.
#pragma once

#include "effect/frame_types.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ToolResult {
    int exitCode;  // -1 when the tool did not exit normally
    std::string errors;
};

class FrameTool : public testing::Test {
public:
    std::vector<std::string> files() const;  // names in the folder, sorted
    std::string read(const std::string& name) const;

protected:
    std::filesystem::path directory;

    void SetUp() override;
    void TearDown() override;

    // Runs a shell command line in the folder; "$TOOL" is the frame tool.
    // The errors are what the command line wrote to stderr.
    ToolResult runShell(const std::string& commandLine);
    // Runs the tool with these arguments (shell words).
    ToolResult run(const std::string& arguments) { return runShell("\"$TOOL\" " + arguments); }

    // Runs the shell command line as root in a private mount namespace whose
    // /dev is a fresh tmpfs holding only null, full and stdout, so nothing of
    // the machine's /dev can change. Only where privateMountsWork().
    ToolResult runWithPrivateDev(const std::string& commandLine);

    // Runs the tool with a terminal as its stdin, stdout and stderr; what
    // it showed there comes back in errors.
    ToolResult runOnTerminal(const std::vector<std::string>& arguments);
};

bool runningAsRoot();
bool privateMountsWork();

// A palette entry as red, green, blue.
using Rgb = std::array<std::uint8_t, 3>;

struct DecodedPng {
    std::uint32_t width = 0, height = 0;
    int depth = 0, colourType = 0;
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> pixels;
};
DecodedPng decodePng(const std::filesystem::path& path);

// The frame renderFrameAt gives for these clock readings.
std::vector<std::uint8_t> expectedFrame(std::uint32_t lightClock, std::uint32_t scrollClock);
// The image file's palette, widened to 8 bits apart from the program's code.
std::vector<Rgb> imagePalette();
