/*
 * Judges the path by the type stat reports, following links and never opening it, so that a pipe
 * cannot block the check itself.
 */
#include "platform/x11/x_authority.h"

#include "common/shown_text.h"

#include <sys/stat.h>

namespace platform::x11 {

std::string unreadableAuthority(const std::string& xauthority) {
    if (xauthority.empty()) return {};
    struct stat status;
    if (stat(xauthority.c_str(), &status) != 0) return {};
    if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) return {};
    return "XAUTHORITY " + shownText(xauthority) + " is not a file";
}

}  // namespace platform::x11
