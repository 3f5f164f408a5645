#include "platform/x11/display_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>

namespace platform::x11 {
namespace {

// The text's lines, each without white space at its ends, the empty ones
// left out, joined by "; ".
std::string oneLine(const std::string& text) {
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t first = start;
        std::size_t last = end;
        while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
        while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
        if (last > first) line += (line.empty() ? "" : "; ") + text.substr(first, last - first);
        start = end + 1;
    }
    return line;
}

}  // namespace

Display* openDisplay(const char* name, std::string& refusal) {
    refusal.clear();
    int aside[2];
    // Both ends non-blocking: a reason longer than the pipe holds is cut,
    // never waited on.
    if (pipe2(aside, O_NONBLOCK | O_CLOEXEC) != 0) return XOpenDisplay(name);
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved < 0 || dup2(aside[1], STDERR_FILENO) < 0) {
        if (saved >= 0) close(saved);
        close(aside[0]);
        close(aside[1]);
        return XOpenDisplay(name);
    }
    Display* display = XOpenDisplay(name);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(aside[1]);
    std::string said;
    char chunk[512];
    for (ssize_t got; (got = read(aside[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, static_cast<std::size_t>(got));
    close(aside[0]);
    // Whatever Xlib said on a connection that worked is passed on.
    if (display) {
        if (!said.empty() && write(STDERR_FILENO, said.data(), said.size()) < 0) {
        }
        return display;
    }
    refusal = oneLine(said);
    return nullptr;
}

}  // namespace platform::x11
