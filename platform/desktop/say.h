// The program's one-line messages on stderr: "marevo: " and the text, always
// one line. A message carries names from outside (a display's, a file's, a
// server's reason), so the text is never a format: it is formatted from a
// literal format under the compiler's printf checks, and any control byte
// it then holds (a newline, a terminal's escape) is written as \xNN.
// Nothing is allocated on the way: it also says "out of memory".
#pragma once

#include <cstdarg>
#include <cstddef>

namespace platform::desktop {

// The formatted text is cut after this many bytes.
constexpr std::size_t longestMessage = 480;

// Writes "marevo: <the formatted text>\n" to stderr with one write.
[[gnu::format(printf, 1, 2)]] void say(const char* format, ...);

// The line say writes, as a C string in line (size bytes, at least
// lineSize for the whole of the longest message).
constexpr std::size_t lineSize = sizeof("marevo: \n") + 4 * longestMessage;
[[gnu::format(printf, 3, 0)]] void formatLine(char* line, std::size_t size, const char* format,
                                              std::va_list arguments);

}  // namespace platform::desktop
