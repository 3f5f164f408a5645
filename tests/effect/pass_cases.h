// The cases a pair of row passes is checked on against another pair (the
// AVX2 passes natively, the WebAssembly SIMD ones in node): the moments
// and images that push every lookup to its limits, and rows of random
// slopes for the lighting pass alone.
#pragma once

#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/frame_types.h"
#include "effect/image_resource.h"

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace pass_cases {

using Moment = std::pair<std::uint32_t, std::uint32_t>;  // light clock, scroll clock

// All 480 scroll rows, each with another light position; together they
// sweep the 100-second period and include t = 0, 25,000 and 75,000; and
// both readings just before the clock wraps.
inline std::vector<Moment> everyScrollRow() {
    std::vector<Moment> moments;
    for (std::uint32_t s = 0; s < frameHeight; ++s)
        moments.push_back({s * 100000u / frameHeight, s * 10u});
    moments.push_back({4294967295u, 4294967295u});
    return moments;
}

// Texel values 0 and 255 side by side make slopes of +-255: lookups far off
// the map and clamped, on every side.
struct ExtremeImage {
    const char* name;
    std::uint8_t (*texel)(int row, int column);
};
inline const ExtremeImage extremeImages[] = {
    {"checkerboard",
     [](int row, int column) -> std::uint8_t { return (row + column) % 2 ? 255 : 0; }},
    {"column stripes", [](int, int column) -> std::uint8_t { return column / 2 % 2 ? 255 : 0; }},
    {"row stripes", [](int row, int) -> std::uint8_t { return row % 2 ? 0 : 255; }},
};

// The moments the extreme images are checked on: every 37th scroll row,
// and the light windows at a quarter and three quarters of the period.
inline std::vector<Moment> extremeImageMoments() {
    std::vector<Moment> moments;
    for (std::uint32_t s = 0; s < frameHeight; s += 37)
        moments.push_back({s * 100000u / frameHeight, s * 10u});
    moments.push_back({25000, 0});
    moments.push_back({75000, 4790});
    return moments;
}

inline void fillTextureWith(const ExtremeImage& image) {
    for (int i = 0; i < textureSize; ++i)
        Texture[i] = image.texel(i / textureSide, i % textureSide);
}

// Rows of random heights, for light windows across the whole period:
// slopes of every size in both directions, so lookups land all over the
// map, past its sides and off both ends. check(row, mapIndex, lightClock,
// frameRow) lights one row (with two rows of heights above and below it)
// and returns whether to go on.
template <typename CheckRow>
void forRandomSlopeRows(CheckRow&& check) {
    constexpr int rows = 5;  // the row lit and two above and below it
    std::vector<std::uint8_t> warped(rows * frameWidth + 4);
    std::mt19937 random(13);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::uint32_t clock = 0; clock < 100000; clock += 250) {
        const std::int32_t lightOffset = lightWindowAt(clock).lightOffset;
        for (int y = 0; y < frameHeight; y += 7) {
            for (std::uint8_t& b : warped) b = static_cast<std::uint8_t>(byte(random));
            const std::uint8_t* row = warped.data() + 2 + 2 * frameWidth;
            if (!check(row, lightOffset + y * lightMapSide, clock, y)) return;
        }
    }
}

}  // namespace pass_cases
