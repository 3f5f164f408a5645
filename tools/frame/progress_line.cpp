/*
 * Draws, redraws and erases a single status line, with its state kept in a ProgressLine.
 * startProgress settles once whether there is a terminal, updateProgress limits drawing by time,
 * and endProgress erases only a line that was drawn. The caller supplies the clock readings; none
 * is taken here.
 */
#include "tools/frame/progress_line.h"

#include <unistd.h>

#include <cmath>

namespace {

constexpr std::chrono::milliseconds quietStart{1000};
constexpr std::chrono::milliseconds redrawEvery{250};

std::string minutesAndSeconds(double seconds) {
    // Rounded before the split, so 59.6 seconds becomes 1:00 and not 0:60.
    const long whole = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

std::string progressText(std::uint32_t done, std::uint32_t total, double elapsedSeconds) {
    const double rate = elapsedSeconds > 0 ? done / elapsedSeconds : 0;
    char text[96];
    std::snprintf(text, sizeof text, "%u/%u frames, %.1f frames/s, ", done, total, rate);
    // done must not exceed total, or the unsigned difference wraps. With 120 of 1000 done at 45.2
    // a second, 880 / 45.2 = 19.47, shown as 0:19.
    const std::string left =
        rate > 0 ? minutesAndSeconds((total - done) / rate) + " left" : "time left unknown";
    return text + left;
}

ProgressLine startProgress(std::FILE* terminal, std::uint32_t total,
                           ProgressLine::Clock::time_point now) {
    ProgressLine line;
    line.terminal = terminal != nullptr && isatty(fileno(terminal)) ? terminal : nullptr;
    line.total = total;
    line.start = now;
    return line;
}

void updateProgress(ProgressLine& line, std::uint32_t done, ProgressLine::Clock::time_point now) {
    if (line.terminal == nullptr || done >= line.total) return;
    // drawn holds no real time until the first draw, hence the test of shown.
    if (now - line.start < quietStart || (line.shown && now - line.drawn < redrawEvery)) return;
    const double elapsed = std::chrono::duration<double>(now - line.start).count();
    // \r and "erase to the end of the line" redraw it in place.
    std::fprintf(line.terminal, "\rmarevo-frame: %s\033[K",
                 progressText(done, line.total, elapsed).c_str());
    std::fflush(line.terminal);
    line.shown = true;
    line.drawn = now;
}

void endProgress(ProgressLine& line) {
    if (!line.shown) return;
    std::fputs("\r\033[K", line.terminal);
    std::fflush(line.terminal);
    line.shown = false;
}
