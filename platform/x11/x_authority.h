// Xlib reads the file XAUTHORITY names to the end before it connects; a
// device or a pipe there (/dev/zero) has no end, and the connect would spin
// for ever.
#pragma once

#include <string>

namespace platform::x11 {

// Why the authority file that XAUTHORITY names (empty: none) cannot be
// read to its end, or empty when Xlib may read it. A name that does not
// exist is fine: Xlib then connects without one.
std::string unreadableAuthority(const std::string& xauthority);

}  // namespace platform::x11
