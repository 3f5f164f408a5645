// The colours a display must show for the saver's image: its own palette
// as the program converts it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Entry i of the image file's palette (offset 10 + 3i, 6-bit components),
// each component widened as c * 4 + c / 16, as 0xRRGGBB. Throws when the
// file cannot be read.
std::array<std::uint32_t, 256> convertedPalette(const std::string& imageFile);
