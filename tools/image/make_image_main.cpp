// marevo-image OUT.rix: writes the saver's image.
#include "tools/image/image_generator.h"

#include <cstdio>

// Builds the whole image in memory before opening the path given as the only argument. It returns
// 0 once everything is written and closed, and 2 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: marevo-image OUT.rix\n", stderr);
        return 2;
    }
    const auto bytes = generateImage();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "marevo-image: cannot write %s\n", argv[1]);
        return 2;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // fclose is tested first so that it runs even after a short write.
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "marevo-image: writing %s failed\n", argv[1]);
        return 2;
    }
    return 0;
}
