// The signals a saver daemon sends. SIGTERM (the daemon ends the saver) and
// SIGINT ask the program to end; SIGUSR1 (xsecurelock's "the login prompt
// closed") means nothing to this saver, so it must not kill it.
#pragma once

namespace platform::hosted {

// Installs the handlers; from then on SIGTERM and SIGINT are noted, and
// SIGUSR1 is ignored.
void catchEndSignals();

// Whether SIGTERM or SIGINT has arrived.
bool endRequested();

// Readable once an end signal has arrived, for waits on descriptors.
int endSignalDescriptor();

}  // namespace platform::hosted
