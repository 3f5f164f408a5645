// Whether the command line asks for the saver or for something it does not offer.
#pragma once

enum RunMode {
    endAtOnce,  // configuration or preview: end with exit code 1
    runSaver,   // everything else, an empty command line included
};

// Only the first token counts, upper-cased and split at blanks and colons.
RunMode selectRunMode(const char* commandLine);
