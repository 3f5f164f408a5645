// One line on a terminal that tells how far a long run has got: frames done
// of the total, the rate, the time left. It shows only when stderr is a
// terminal and the run has lasted a second with work still to do, is
// redrawn a few times a second, and is erased when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

// "120/1000 frames, 45.2 frames/s, 0:19 left"
std::string progressText(std::uint32_t done, std::uint32_t total, double elapsedSeconds);

struct ProgressLine {
    using Clock = std::chrono::steady_clock;
    std::FILE* terminal = nullptr;  // none: nothing is shown
    std::uint32_t total = 0;
    Clock::time_point start;
    Clock::time_point drawn;  // when the line was last written
    bool shown = false;
};

// terminal: where the line goes if it is a terminal (stderr).
ProgressLine startProgress(std::FILE* terminal, std::uint32_t total,
                           ProgressLine::Clock::time_point now);
void updateProgress(ProgressLine& line, std::uint32_t done, ProgressLine::Clock::time_point now);
// Erases the line, so that what follows (a message, the prompt) starts clean.
void endProgress(ProgressLine& line);
