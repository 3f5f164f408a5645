// The saver daemons that already start savers in this session: where one
// runs, marevo-idle steps aside (Marevo is picked in that daemon instead).
#pragma once

#include <string>

namespace idle {

class SessionBus;

struct OtherSaver {
    std::string daemon;  // "XScreenSaver"; empty when none runs
    std::string howToPick;
    // What it does that marevo-idle would cross: "so it starts the saver".
    std::string doing = "so it starts the saver";
};

// XScreenSaver by its property on the X root window (_SCREENSAVER_VERSION);
// mate-screensaver, xfce4-screensaver and light-locker by their names on
// the session bus (bus may be null).
OtherSaver otherSaverDaemon(SessionBus* bus);

}  // namespace idle
