#include "tools/image/image_generator.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int side = 256;
constexpr int paletteOffset = 10;
constexpr int pixelOffset = paletteOffset + 256 * 3;

// The sphere's outline: an ellipse a little taller than wide, so that its
// pixels span columns 9..245 and rows 8..249.
constexpr double centreColumn = 127.0;
constexpr double centreRow = 128.5;
constexpr double radiusAcross = 118.5;
constexpr double radiusDown = 121.0;

// Indices 7..239 carry the shading: 0 is the ground, 1..6 stay unused so
// that the image holds 234 distinct values.
constexpr int darkest = 7;
constexpr int brightest = 239;
// Brightness steps per unit of lighting; larger than 232 so the highlight
// saturates into a small patch of the brightest index.
constexpr double shadeScale = 236.0;

void putWord(std::vector<std::uint8_t>& file, int offset, int value) {
    file[offset] = static_cast<std::uint8_t>(value & 0xFF);
    file[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Ramp from black through full blue (entry 95) to white (entries 252..255).
void writePalette(std::vector<std::uint8_t>& file) {
    for (int i = 0; i < 256; ++i) {
        const int grey = i / 4;
        const int blue = i <= 50 ? 2 * i / 3 : std::min(63, (2 * i - 1) / 3);
        file[paletteOffset + 3 * i] = static_cast<std::uint8_t>(grey);
        file[paletteOffset + 3 * i + 1] = static_cast<std::uint8_t>(grey);
        file[paletteOffset + 3 * i + 2] = static_cast<std::uint8_t>(blue);
    }
}

void writeSphere(std::vector<std::uint8_t>& file) {
    // Light from the upper left and in front: the highlight falls about a
    // quarter of the way in from the top-left of the outline.
    double lx = -0.27, ly = -0.322, lz = std::sqrt(1.0 - 0.27 * 0.27 - 0.322 * 0.322);
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            const double nx = (c - centreColumn) / radiusAcross;
            const double ny = (r - centreRow) / radiusDown;
            const double rim = 1.0 - nx * nx - ny * ny;
            std::uint8_t index = 0;
            if (rim >= 0.0) {
                const double lit = std::max(0.0, nx * lx + ny * ly + std::sqrt(rim) * lz);
                index = static_cast<std::uint8_t>(
                    std::min(brightest, darkest + static_cast<int>(shadeScale * lit)));
            }
            file[pixelOffset + r * side + c] = index;
        }
    }
}

}  // namespace

std::vector<std::uint8_t> generateImage() {
    std::vector<std::uint8_t> file(pixelOffset + side * side, 0);
    file[0] = 'R';
    file[1] = 'I';
    file[2] = 'X';
    file[3] = '3';
    putWord(file, 4, side);
    putWord(file, 6, side);
    file[8] = 0xAF;  // palette type: 256 entries of three bytes
    file[9] = 0x00;  // storage type: uncompressed, one byte per pixel
    writePalette(file);
    writeSphere(file);
    return file;
}
