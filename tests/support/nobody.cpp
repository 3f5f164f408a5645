/*
 * Looks up the ids of the user nobody, keeping the struct's defaults when there is no entry, and
 * makes that user the owner of a path.
 */
#include "tests/support/nobody.h"

#include <pwd.h>
#include <unistd.h>

Nobody nobody() {
    Nobody result;
    if (const passwd* entry = getpwnam("nobody")) {
        result.uid = entry->pw_uid;
        result.gid = entry->pw_gid;
    }
    return result;
}

bool giveToNobody(const std::string& path) {
    const Nobody user = nobody();
    return chown(path.c_str(), user.uid, user.gid) == 0;
}
