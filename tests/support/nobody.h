// The unprivileged user the tests run daemons and compositors as: those
// that refuse root (XScreenSaver, sway) need folders it owns.
#pragma once

#include <sys/types.h>

#include <string>

struct Nobody {
    uid_t uid = 65534;
    gid_t gid = 65534;
};

// The user nobody's ids from the system's user database (65534 where it
// has none).
Nobody nobody();

// Hands the file or folder to nobody; false when the system refuses.
bool giveToNobody(const std::string& path);
