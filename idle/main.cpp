// marevo-idle: starts Marevo when the session has been idle (see README,
// "Started when idle", and marevo-idle(1)).
#include "idle/install.h"
#include "idle/options.h"
#include "idle/watch.h"
#include "marevo_version.h"

#include <cstdio>

int main(int argc, char** argv) {
    const idle::Options options = idle::parseOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "marevo-idle: %s\n%s", options.error.c_str(), idle::usage);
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
