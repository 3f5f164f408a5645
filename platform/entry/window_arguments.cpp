#include "platform/entry/window_arguments.h"

#include "common/shown_text.h"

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

// The saver's rule ends a token at a blank or a colon.
bool isSaverForm(const std::string& argument) {
    const std::size_t end = argument.find_first_of(" :");
    const std::string token = argument.substr(0, end);
    if (token.size() != 2 || token[0] != '-') return false;
    const char letter = token[1];
    return letter == 's' || letter == 'S' || letter == 'c' || letter == 'C' || letter == 'p' ||
           letter == 'P';
}

}  // namespace

std::optional<std::string> unknownOption(const std::vector<std::string>& rest) {
    for (const std::string& argument : rest)
        if (!argument.empty() && argument[0] == '-' && !isSaverForm(argument)) return argument;
    return std::nullopt;
}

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
            if (i + 1 == arguments.size()) {
                result.problem = arguments[i] + " needs a window id";
                return result;
            }
            named = arguments[++i];
        } else {
            result.rest.push_back(arguments[i]);
        }
    }
    if (named) {
        result.window = parseWindowId(*named);
        if (!result.window) result.problem = "window id " + shownText(*named) + " is not a number";
    } else if (root) {
        if (!environmentWindow || !*environmentWindow) {
            result.rootWindow = true;
        } else {
            result.window = parseWindowId(environmentWindow);
            if (!result.window)
                result.problem =
                    "XSCREENSAVER_WINDOW " + shownText(environmentWindow) + " is not a window id";
        }
    }
    return result;
}

}  // namespace platform::entry
