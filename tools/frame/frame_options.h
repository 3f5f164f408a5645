// The command line of marevo-frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FrameOptions {
    std::uint32_t clock = 0;
    bool hasScrollClock = false;
    std::uint32_t scrollClock = 0;
    std::uint32_t frames = 1;
    bool sequence = false;  // --frames given: numbered files
    std::uint32_t step = 40;
    std::string out;
    bool help = false;
};

// Fills options from the arguments after the program's name. On a bad
// command line returns false with a one-line reason in error.
bool parseFrameOptions(const std::vector<std::string>& arguments, FrameOptions& options,
                       std::string& error);

// FILE.png -> FILE-0007.png for frame 7 of a sequence.
std::string sequenceFileName(const std::string& out, std::uint32_t index);

extern const char* const frameUsage;
