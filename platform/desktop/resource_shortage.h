// Running out of memory or of file descriptors shows up as whatever failed
// first (a window surface, a second X connection, a shared segment); the
// user is told the true reason instead: one line and exit status 2.
#pragma once

namespace platform::desktop {

// Whether this process is (nearly) out of file descriptors: it cannot
// open the few that starting on an X desktop takes.
bool outOfDescriptors();

// "marevo: out of RESOURCE" on stderr, and the lost desktop's exit status
// at once (nothing may rely on the memory or the descriptors it could not
// have).
[[noreturn]] void endOutOf(const char* resource);

// Ends as out of memory or out of file descriptors when that is why the
// step just failed; returns otherwise. `error` is what the failing library
// said (SDL says "Out of memory"), if anything.
void endIfOutOfResources(const char* error = nullptr);

}  // namespace platform::desktop
