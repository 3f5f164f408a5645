// The signals a saver daemon sends. SIGTERM (the daemon ends the saver),
// SIGINT and SIGHUP ask the program to end; SIGUSR1 (xsecurelock's "the
// login prompt closed") means nothing to this saver, so it must not kill it.
#pragma once

namespace platform::hosted {

// Installs the handlers; from then on SIGTERM, SIGINT and SIGHUP are noted,
// and SIGUSR1 is ignored. A program that ends after one of them, once it has
// cleaned up, ends by that signal (its default action), so that the daemon
// sees a hack that ended as asked, not one that failed.
void catchEndSignals();

// Whether an end signal has arrived.
bool endRequested();

// Readable once an end signal has arrived, for waits on descriptors.
int endSignalDescriptor();

}  // namespace platform::hosted
