// SIGTERM and SIGINT on a saver with windows of its own on Wayland: a
// request to close, as a key would be, so that it ends with 0 within a
// moment, as SDL's hosts end on X (SDL turns both into its quit event).
#pragma once

namespace platform::wayland {

// Installs the handlers (once).
void catchCloseSignals();

// Readable once one has come, for the wait on the compositor; -1 before.
int closeSignalDescriptor();

// Whether one has come since the last call (and forgets it).
bool takeCloseSignal();

}  // namespace platform::wayland
