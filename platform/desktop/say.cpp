#include "platform/desktop/say.h"

#include <cstdio>

namespace platform::desktop {

void formatLine(char* line, std::size_t size, const char* format, std::va_list arguments) {
    char text[longestMessage + 1];
    std::vsnprintf(text, sizeof text, format, arguments);
    static const char prefix[] = "marevo: ";
    static const char digits[] = "0123456789abcdef";
    std::size_t at = 0;
    // Room for the newline and the terminating zero stays.
    auto put = [&](char c) {
        if (at + 2 < size) line[at++] = c;
    };
    for (const char* c = prefix; *c; ++c) put(*c);
    for (const char* c = text; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F) {
            if (at + 6 > size) break;
            put('\\');
            put('x');
            put(digits[byte >> 4]);
            put(digits[byte & 0xF]);
        } else {
            put(*c);
        }
    }
    if (size >= 2) {
        line[at++] = '\n';
        line[at] = '\0';
    } else if (size == 1) {
        line[0] = '\0';
    }
}

void say(const char* format, ...) {
    char line[lineSize];
    std::va_list arguments;
    va_start(arguments, format);
    formatLine(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fputs(line, stderr);
    std::fflush(stderr);
}

}  // namespace platform::desktop
