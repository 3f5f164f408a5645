/*
 * Reads a whole image file into memory and turns the 256 palette entries behind its first 10 bytes
 * into 24-bit colours.
 */
#include "tests/support/image_palette.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

int widened(std::uint8_t stored) {
    const int six = stored & 0x3F;
    // Spreads 0-63 over the full 0-255: 63 gives 252 + 3 = 255, 32 gives 128 + 2 = 130.
    return six * 4 + six / 16;
}

}  // namespace

std::array<std::uint32_t, 256> convertedPalette(const std::string& imageFile) {
    std::ifstream in(imageFile, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    // A file that cannot be opened leaves the vector empty, so this one check for 778 bytes covers
    // it too.
    if (bytes.size() < 10 + 3 * 256) throw std::runtime_error("cannot read the image " + imageFile);
    std::array<std::uint32_t, 256> palette{};
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t* entry = &bytes[10 + 3 * static_cast<std::size_t>(i)];
        palette[i] = static_cast<std::uint32_t>(widened(entry[0]) << 16 | widened(entry[1]) << 8 |
                                                widened(entry[2]));
    }
    return palette;
}
