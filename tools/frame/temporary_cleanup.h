// Removes the temporary file being written when the tool is interrupted
// (SIGINT, SIGTERM, SIGHUP), so a stopped run leaves only complete files.
#pragma once

#include <string>

// Installs the handlers; a signal ignored when the tool started (as under
// nohup) stays ignored.
void removeTemporaryOnSignals();

// While the three signals are held back, the temporary can be created and
// named, or renamed and forgotten, without a signal falling in between.
void holdSignals();
void releaseSignals();

// The file a signal should remove, or none (an empty name).
void setPendingTemporary(const std::string& path);
