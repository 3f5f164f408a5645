// Removes the temporary file being written when a signal ends the tool, so
// a stopped run leaves only complete files.
#pragma once

#include <string>

// Installs the handlers on every signal whose default action ends the
// process. A signal ignored when the tool started (as under nohup) stays
// ignored, and one that already has a handler (a sanitizer's) keeps it.
// SIGXFSZ is ignored instead: past a file-size limit a write then fails
// with EFBIG and the tool reports it as the write error it is.
void removeTemporaryOnSignals();

// While those signals are held back, the temporary can be created and
// named, or renamed and forgotten, without a signal falling in between.
void holdSignals();
void releaseSignals();

// The file a signal should remove, or none (an empty name).
void setPendingTemporary(const std::string& path);
