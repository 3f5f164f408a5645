// The command line of marevo-frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The most frames one run writes, as numbered PNGs or in one GIF.
constexpr std::uint32_t maxFrameCount = 100000;
// GIF delays are hundredths of a second, and viewers stretch delays under
// two hundredths, so faster rates would not play as asked.
constexpr std::uint32_t maxGifRate = 50;

struct FrameOptions {
    std::uint32_t clock = 0;
    bool hasScrollClock = false;
    std::uint32_t scrollClock = 0;
    std::uint32_t frames = 1;
    bool sequence = false;  // --frames given: numbered files
    std::uint32_t step = 40;
    std::string out;  // the PNG, or the first name of a sequence; "-" for standard output
    std::string gif;  // --gif given: one animated GIF instead of PNGs
    std::uint64_t milliseconds = 0;  // --seconds, for a GIF
    std::uint32_t rate = 25;         // --fps, for a GIF
    int shrink = 1;                  // --shrink, for a GIF: 1, 2 or 4
    bool help = false;
};

// Fills options from the arguments after the program's name. On a bad
// command line returns false with a one-line reason in error. For a GIF,
// frames holds the count that --seconds and --fps give.
bool parseFrameOptions(const std::vector<std::string>& arguments, FrameOptions& options,
                       std::string& error);

// FILE.png -> FILE-0007.png for frame 7 of a sequence.
std::string sequenceFileName(const std::string& out, std::uint32_t index);

extern const char* const frameUsage;
