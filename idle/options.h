// marevo-idle's command line:
//   marevo-idle [--timeout SECONDS] [--saver PATH]   watch, in the foreground
//   marevo-idle enable [MINUTES] | disable | status
//   marevo-idle --help | --version
#pragma once

#include <string>

namespace idle {

enum class Command { watch, enable, disable, status, help, version };

struct Options {
    Command command = Command::watch;
    int timeoutSeconds = 0;  // 0: the desktop's own idle delay, else 300 s
    std::string saver;       // empty: the marevo installed beside marevo-idle
    int minutes = 0;         // enable: 0 for the desktop's own delay
    std::string error;       // why the command line is refused; empty when it is not
};

Options parseOptions(int argc, const char* const* argv);

extern const char usage[];

// The timeout that comes before a desktop's blank after idleDelay seconds:
// a tenth earlier, at least 5 s (at least 1 s in all); 300 s where the
// desktop never blanks (0).
int timeoutBeforeBlank(int idleDelay);

}  // namespace idle
