/*
 * Separates the daemon's window choice from the arguments meant for the saver. One pass collects
 * the options; the source of the id is decided only afterwards, so --root and --window-id may come
 * in either order. Ids from both sources go through parseWindowId, and a refused one is reported
 * in problem, its text made printable by quoted.
 */
#include "platform/entry/window_arguments.h"

#include <cstdint>

namespace platform::entry {
namespace {

bool isRoot(const std::string& argument) { return argument == "-root" || argument == "--root"; }
bool isWindowId(const std::string& argument) {
    return argument == "-window-id" || argument == "--window-id";
}

// Letters count as 10 to 15 in either base and the last line sorts them out: 'a' gives 10 in base
// 16, but -1 in base 10.
int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

// A text from the command line or the environment, fit for the one line on
// stderr: control and non-ASCII bytes written as \xNN (a newline or a
// terminal's escape sequence must not reach the terminal as such), and a
// long text cut short.
std::string quoted(std::string_view text) {
    constexpr std::size_t shown = 40;
    std::string result = "\"";
    for (const char c : text.substr(0, shown)) {
        // Plain char may be signed; unsigned keeps the digit indexes below within 0 to 15 for
        // bytes from 0x80 up.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            result += c;
        } else {
            static const char digits[] = "0123456789abcdef";
            result += "\\x";
            result += digits[byte >> 4];
            result += digits[byte & 0xF];
        }
    }
    result += '"';
    if (text.size() > shown) result += " (cut short)";
    return result;
}

}  // namespace

std::optional<unsigned long> parseWindowId(std::string_view text) {
    int base = 10;
    // A bare "0x" stays decimal and is refused at its 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0) return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Checked after each digit, so the 64-bit value cannot wrap: "4294967296" is refused at
        // its last digit.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<unsigned long>(value);
}

WindowArguments takeWindowArguments(const std::vector<std::string>& arguments,
                                    const char* environmentWindow) {
    WindowArguments result;
    bool root = false;
    std::optional<std::string> named;  // the last --window-id's value
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (isRoot(arguments[i])) {
            root = true;
        } else if (isWindowId(arguments[i])) {
            // The early return leaves rest incomplete; main ends on a problem before using it.
            if (i + 1 == arguments.size()) {
                result.problem = arguments[i] + " needs a window id";
                return result;
            }
            // Takes the next argument whatever it is: "--window-id --root" tries "--root" as the
            // id.
            named = arguments[++i];
        } else {
            result.rest.push_back(arguments[i]);
        }
    }
    if (named) {
        result.window = parseWindowId(*named);
        if (!result.window) result.problem = "window id " + quoted(*named) + " is not a number";
    } else if (root) {
        // A variable set but empty counts as unset.
        if (!environmentWindow || !*environmentWindow) {
            result.rootWindow = true;
        } else {
            result.window = parseWindowId(environmentWindow);
            if (!result.window)
                result.problem =
                    "XSCREENSAVER_WINDOW " + quoted(environmentWindow) + " is not a window id";
        }
    }
    return result;
}

}  // namespace platform::entry
