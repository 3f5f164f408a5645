#include "idle/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace idle {

const char usage[] =
    "usage: marevo-idle [--timeout SECONDS] [--saver PATH]\n"
    "       marevo-idle enable [MINUTES] | disable | status\n";

namespace {

// A whole number from first to last, or -1.
long wholeNumber(std::string_view text, long first, long last) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos)
        return -1;
    const long value = std::strtol(std::string(text).c_str(), nullptr, 10);
    return value < first || value > last ? -1 : value;
}

constexpr long longestTimeout = 24 * 3600;  // a day, in seconds

}  // namespace

int timeoutBeforeBlank(int idleDelay) {
    if (idleDelay <= 0) return 300;
    return std::max(1, idleDelay - std::max(5, idleDelay / 10));
}

Options parseOptions(int argc, const char* const* argv) {
    Options options;
    int at = 1;
    if (argc > 1) {
        const std::string_view first = argv[1];
        if (first == "enable" || first == "disable" || first == "status") {
            options.command = first == "enable"    ? Command::enable
                              : first == "disable" ? Command::disable
                                                   : Command::status;
            if (options.command == Command::enable && argc == 3) {
                const long minutes = wholeNumber(argv[2], 1, longestTimeout / 60);
                if (minutes < 0) options.error = "MINUTES is a whole number from 1 to 1440";
                options.minutes = static_cast<int>(minutes);
            } else if (argc > 2) {
                options.error =
                    std::string(first) + " takes " +
                    (options.command == Command::enable ? "at most MINUTES" : "nothing");
            }
            return options;
        }
    }
    for (; at < argc && options.error.empty(); ++at) {
        const std::string_view word = argv[at];
        const bool hasValue = at + 1 < argc;
        if (word == "--help" || word == "-h") {
            options.command = Command::help;
        } else if (word == "--version") {
            options.command = Command::version;
        } else if (word == "--timeout" && hasValue) {
            const long seconds = wholeNumber(argv[++at], 1, longestTimeout);
            if (seconds < 0) options.error = "--timeout takes whole seconds from 1 to 86400";
            options.timeoutSeconds = static_cast<int>(seconds);
        } else if (word == "--saver" && hasValue && argv[at + 1][0] != '\0') {
            options.saver = argv[++at];
            // (The watcher's folder is / under systemd: a relative path
            // would name another file there.)
            if (options.saver[0] != '/')
                options.error = "--saver takes an absolute path, not " + options.saver;
        } else if (word == "--timeout" || word == "--saver") {
            options.error = std::string(word) + " needs a value";
        } else {
            options.error = "unknown argument " + std::string(word);
        }
    }
    return options;
}

}  // namespace idle
