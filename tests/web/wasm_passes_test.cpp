// The WebAssembly SIMD passes against the portable ones, run in node: the
// same bytes for the moments and images the native tests check the AVX2
// passes on, and for rows of random slopes that send the lighting pass's
// lookups all over the map, past its sides and off both ends.
#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "effect/row_passes.h"
#include "resources/embedded_image.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

int failures = 0;

void check(bool same, const char* what, std::uint32_t first, std::uint32_t second) {
    if (same) return;
    ++failures;
    std::printf("FAILED: %s (%u, %u)\n", what, static_cast<unsigned>(first),
                static_cast<unsigned>(second));
}

// Every byte of the frame and of the WarpedImage, for every moment.
void expectSameFrames(const char* image,
                      const std::vector<std::pair<std::uint32_t, std::uint32_t>>& moments) {
    static std::uint8_t expected[frameSize], actual[frameSize], expectedWarped[frameSize];
    for (const auto& [lightClock, scrollClock] : moments) {
        renderFrameRows(expected, lightClock, scrollClock, sampleRowPortable, lightRowPortable);
        std::memcpy(expectedWarped, WarpedImage, frameSize);
        std::memset(actual, 0xCD, frameSize);
        renderFrameRows(actual, lightClock, scrollClock, sampleRowWasmSimd, lightRowWasmSimd);
        check(std::memcmp(expected, actual, frameSize) == 0, image, lightClock, scrollClock);
        check(std::memcmp(expectedWarped, WarpedImage, frameSize) == 0, image, lightClock,
              scrollClock);
    }
}

// All 480 scroll rows, each with another light position across the
// 100-second period, and both readings just before the clock wraps.
void embeddedImageEveryScrollRow() {
    fillTexture(embeddedImage, Texture);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> moments;
    for (std::uint32_t s = 0; s < frameHeight; ++s)
        moments.push_back({s * 100000u / frameHeight, s * 10u});
    moments.push_back({4294967295u, 4294967295u});
    expectSameFrames("embedded image", moments);
}

// Texel values 0 and 255 side by side: slopes of +-255, lookups far off the
// map and clamped, on every side.
void extremeImages() {
    struct Image {
        const char* name;
        std::uint8_t (*texel)(int row, int column);
    };
    const Image images[] = {
        {"checkerboard",
         [](int row, int column) -> std::uint8_t { return (row + column) % 2 ? 255 : 0; }},
        {"column stripes",
         [](int, int column) -> std::uint8_t { return column / 2 % 2 ? 255 : 0; }},
        {"row stripes", [](int row, int) -> std::uint8_t { return row % 2 ? 0 : 255; }},
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> moments;
    for (std::uint32_t s = 0; s < frameHeight; s += 37)
        moments.push_back({s * 100000u / frameHeight, s * 10u});
    moments.push_back({25000, 0});
    moments.push_back({75000, 4790});
    for (const Image& image : images) {
        for (int i = 0; i < textureSize; ++i)
            Texture[i] = image.texel(i / textureSide, i % textureSide);
        expectSameFrames(image.name, moments);
    }
}

void randomSlopes() {
    constexpr int rows = 5;  // the row lit and two above and below it
    std::vector<std::uint8_t> warped(rows * frameWidth + 4);
    std::vector<std::uint8_t> expected(frameWidth), actual(frameWidth);
    std::mt19937 random(13);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::uint32_t clock = 0; clock < 100000; clock += 250) {
        const std::int32_t lightOffset = lightWindowAt(clock).lightOffset;
        for (int y = 0; y < frameHeight; y += 7) {
            for (std::uint8_t& b : warped) b = static_cast<std::uint8_t>(byte(random));
            const std::uint8_t* row = warped.data() + 2 + 2 * frameWidth;
            const std::int32_t mapIndex = lightOffset + y * lightMapSide;
            lightRowPortable(row, mapIndex, expected.data());
            lightRowWasmSimd(row, mapIndex, actual.data());
            check(expected == actual, "random slopes (light clock, row)", clock,
                  static_cast<std::uint32_t>(y));
        }
    }
}

}  // namespace

int main() {
    buildLightMap();
    buildWarpPlanes();
    bindTexture(Texture);
    embeddedImageEveryScrollRow();
    extremeImages();
    randomSlopes();
    if (failures == 0) std::printf("The SIMD passes give the portable passes' bytes.\n");
    return failures == 0 ? 0 : 1;
}
