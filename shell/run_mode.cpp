#include "shell/run_mode.h"

#include <cstddef>
#include <string_view>

namespace {

// Blanks and colons end a token; a tab does not.
bool isSeparator(char c) { return c == ' ' || c == ':'; }

// ASCII letters only: no locale or code page may change the result.
char upperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

constexpr std::string_view endingTokens[] = {"/C", "-C", "C", "/P", "-P", "P"};

}  // namespace

RunMode selectRunMode(const char* commandLine) {
    if (commandLine == nullptr) return runSaver;
    const char* start = commandLine;
    while (*start != '\0' && isSeparator(*start)) ++start;
    std::size_t length = 0;
    while (start[length] != '\0' && !isSeparator(start[length])) ++length;

    for (std::string_view mode : endingTokens) {
        if (length != mode.size()) continue;
        std::size_t same = 0;
        while (same < length && upperCase(start[same]) == mode[same]) ++same;
        if (same == length) return endAtOnce;
    }
    return runSaver;
}
