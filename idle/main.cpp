// marevo-idle: starts Marevo when the session has been idle (see README,
// "Started when idle", and marevo-idle(1)).
#include "idle/install.h"
#include "idle/options.h"
#include "idle/saver_process.h"
#include "idle/watch.h"
#include "marevo_version.h"

#include <cstdio>

int main(int argc, char** argv) {
    const idle::Options options = idle::parseOptions(argc, argv);
    // One line for what it cannot do (marevo-idle --help gives the usage).
    const std::string refused =
        !options.error.empty() ? options.error : idle::saverRefusal(options.saver);
    if (!refused.empty()) {
        std::fprintf(stderr, "marevo-idle: %s\n", refused.c_str());
        return 2;
    }
    switch (options.command) {
        case idle::Command::help:
            std::printf("%s", idle::usage);
            return 0;
        case idle::Command::version:
            std::printf("marevo-idle %s\n", MAREVO_VERSION_TEXT);
            return 0;
        case idle::Command::enable:
            return idle::enable(options.minutes);
        case idle::Command::disable:
            return idle::disable();
        case idle::Command::status:
            return idle::status();
        case idle::Command::watch:
            break;
    }
    return idle::watch(options);
}
