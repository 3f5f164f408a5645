// Where a frame tool file goes. A regular file, or a name not yet taken, is
// written under a temporary name in the same folder and renamed when
// complete, so it appears whole or not at all; through a symbolic link the
// file it names is replaced and the link kept. Anything else that exists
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
