// marevo-picture OUT.rix: writes the saver's picture.
#include <cstdio>

#include "tools/picture/picture_generator.h"

// Builds the whole picture in memory before opening the path given as the only argument. It
// returns 0 once everything is written and closed, and 2 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: marevo-picture OUT.rix\n", stderr);
        return 2;
    }
    const auto bytes = generatePicture();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "marevo-picture: cannot write %s\n", argv[1]);
        return 2;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Buffered bytes may fail only at fclose, so its result counts as well.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "marevo-picture: writing %s failed\n", argv[1]);
        return 2;
    }
    return 0;
}
