// Where a frame tool file goes. A regular file, or a name not yet taken, is
// written under a temporary name in the same folder and renamed when
// complete, so it appears whole or not at all; through a symbolic link the
// file it names is replaced and the link kept, except for another user's
// link in a folder that is sticky and writable for all (as /tmp is), which
// is refused as the kernel refuses to follow it. Anything else that exists
// (a terminal, a pipe, a device such as /dev/null) is written in place, as
// is "-", standard output.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct OutputFile {
    std::string name;       // as given, for messages
    std::string target;     // the file the temporary becomes
    std::string temporary;  // empty when written in place
    std::FILE* stream = nullptr;
    int writeError = 0;  // errno of the first write that failed
};

// A file name fit for a one-line message: control bytes, bytes of no valid
// UTF-8 letter, the terminal's C1 controls, line separators and
// bidirectional controls, and the backslash, as \xNN; letters of any
// script as they are.
std::string shownFileName(const std::string& name);

// Whether the name is written as it is, not as a file in a folder: "-",
// or something that exists and is not a regular file or a folder (a device,
// a pipe, a terminal, a socket, or a link to one).
bool writtenInPlace(const std::string& name);

// Opens the output. On failure returns false with "cannot write NAME: why".
bool openOutput(const std::string& name, OutputFile& file, std::string& error);

// Appends bytes; a failure is kept in writeError and makes later writes no-ops.
bool writeOutput(OutputFile& file, const void* bytes, std::size_t size);

// Flushes and closes, then renames the temporary onto its target. On a
// failure removes the temporary and returns false with the reason.
bool finishOutput(OutputFile& file, std::string& error);

// Closes and removes the temporary after an encoder's failure.
void abandonOutput(OutputFile& file);

// "cannot write NAME: " and the reason for the first failed write, or for
// the given text when no write failed.
std::string outputError(const OutputFile& file, const std::string& otherwise);
