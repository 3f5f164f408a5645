// The WebAssembly SIMD passes against the portable ones, run in node: the
// same bytes for the moments and images the native tests check the AVX2
// passes on, and for rows of random slopes that send the lighting pass's
// lookups all over the map, past its sides and off both ends.
#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "effect/row_passes.h"
#include "resources/embedded_image.h"
#include "tests/effect/pass_cases.h"

#include <cstdio>
#include <cstring>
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
void expectSameFrames(const char* image, const std::vector<pass_cases::Moment>& moments) {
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

void embeddedImageEveryScrollRow() {
    fillTexture(embeddedImage, Texture);
    expectSameFrames("embedded image", pass_cases::everyScrollRow());
}

void extremeImages() {
    const std::vector<pass_cases::Moment> moments = pass_cases::extremeImageMoments();
    for (const pass_cases::ExtremeImage& image : pass_cases::extremeImages) {
        pass_cases::fillTextureWith(image);
        expectSameFrames(image.name, moments);
    }
}

void randomSlopes() {
    std::vector<std::uint8_t> expected(frameWidth), actual(frameWidth);
    pass_cases::forRandomSlopeRows(
        [&](const std::uint8_t* row, std::int32_t mapIndex, std::uint32_t clock, int y) {
            lightRowPortable(row, mapIndex, expected.data());
            lightRowWasmSimd(row, mapIndex, actual.data());
            check(expected == actual, "random slopes (light clock, row)", clock,
                  static_cast<std::uint32_t>(y));
            return true;  // every row that differs is reported
        });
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
