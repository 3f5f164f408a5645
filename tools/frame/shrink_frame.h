// A frame made smaller for a lighter file. The frame's bytes are light
// levels that index a palette running from dark to light, so the mean of
// each factor x factor block is the block's mean brightness and is itself
// an entry of the same palette: no colour is invented or dithered.
#pragma once

#include <cstdint>
#include <vector>

// factor divides 640 and 480; the result is (640 / factor) x (480 / factor).
std::vector<std::uint8_t> shrinkFrame(const std::uint8_t* frame, int factor);
