// A text from the command line or the environment, fit for a one-line
// message on stderr. Header only: the saver and the tools share it.
#pragma once

#include <string>
#include <string_view>

// Control and non-ASCII bytes, the quote and the backslash are written as
// \xNN (a newline or a terminal's escape sequence must not reach the
// terminal as such), and a long text is cut short after 40 bytes.
inline std::string shownText(std::string_view text, char quote = '"') {
    constexpr std::size_t shown = 40;
    std::string result(1, quote);
    for (const char c : text.substr(0, shown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != quote && c != '\\') {
            result += c;
        } else {
            static const char digits[] = "0123456789abcdef";
            result += "\\x";
            result += digits[byte >> 4];
            result += digits[byte & 0xF];
        }
    }
    result += quote;
    if (text.size() > shown) result += " (cut short)";
    return result;
}
