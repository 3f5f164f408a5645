// Makes Marevo's image: a shaded sphere lit from the upper left on a ground
// of index 0, with a blue-to-white ramp palette, in the "RIX3" layout.
#pragma once

#include <cstdint>
#include <vector>

// The whole 66,314-byte file. The same bytes on every run.
std::vector<std::uint8_t> generateImage();
