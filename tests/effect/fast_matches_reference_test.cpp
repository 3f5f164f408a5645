// The shipped tables and renderer against the plain reference kept with the
// benchmarks: the same bytes, for every moment and for images that push
// every lookup to its limits.
#include "common/cpu.h"
#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "effect/reference/reference_effect.h"
#include "effect/row_passes.h"
#include "resources/embedded_image.h"
#include "tests/effect/pass_cases.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Renderer {
    const char* name;
    void (*render)(std::uint8_t* destination, std::uint32_t lightClock, std::uint32_t scrollClock);
    std::size_t everyNthMoment;  // the fallback is checked on fewer moments, to keep the test quick
};

void renderPortable(std::uint8_t* destination, std::uint32_t lightClock,
                    std::uint32_t scrollClock) {
    renderFrameRows(destination, lightClock, scrollClock, sampleRowPortable, lightRowPortable);
}

// What renderFrame uses (the AVX2 passes where the processor has AVX2),
// and the portable passes it falls back on.
const Renderer renderers[] = {{"renderFrameAt", renderFrameAt, 1},
                              {"portable passes", renderPortable, 5}};

// Every byte of the frame (the presented rectangle and the border pixels
// that read the guard rows alike); the first difference found.
std::string firstDifference(const std::vector<std::uint8_t>& expected,
                            const std::vector<std::uint8_t>& actual) {
    if (std::memcmp(expected.data(), actual.data(), frameSize) == 0) return "";
    for (int p = 0; p < frameSize; ++p) {
        if (expected[p] != actual[p]) {
            return "pixel " + std::to_string(p % frameWidth) + "," +
                   std::to_string(p / frameWidth) + ": expected " + std::to_string(expected[p]) +
                   ", got " + std::to_string(actual[p]);
        }
    }
    return "";
}

class FastMatchesReference : public testing::Test {
protected:
    static void SetUpTestSuite() {
        buildLightMap();
        buildWarpPlanes();
        referenceBuildLightMap();
        referenceBuildWarpPlanes();
        bindTexture(Texture);
    }

    // Renders each moment with the reference and with every renderer; every
    // byte of the frame and the whole WarpedImage must match. Adds to
    // *clamped, if given, how many of the reference's lookups fell off the map.
    void expectSameFrames(const std::vector<pass_cases::Moment>& moments, int* clamped = nullptr) {
        std::vector<std::uint8_t> expected(frameSize), actual(frameSize);
        for (std::size_t moment = 0; moment < moments.size(); ++moment) {
            const auto [lightClock, scrollClock] = moments[moment];
            referenceRenderFrameAt(expected.data(), Texture, lightClock, scrollClock);
            if (clamped != nullptr) *clamped += clampedLookups(lightClock);
            for (const Renderer& renderer : renderers) {
                if (moment % renderer.everyNthMoment != 0) continue;
                std::memset(actual.data(), 0xCD, frameSize);
                renderer.render(actual.data(), lightClock, scrollClock);
                const std::string difference = firstDifference(expected, actual);
                ASSERT_EQ(difference, "") << renderer.name << ", light clock " << lightClock
                                          << ", scroll clock " << scrollClock;
                ASSERT_EQ(std::memcmp(WarpedImage, referenceWarpedImage, frameSize), 0)
                    << renderer.name << ", light clock " << lightClock << ", scroll clock "
                    << scrollClock;
            }
        }
    }

    static int clampedLookups(std::uint32_t lightClock) {
        const int offset = referenceLightWindowAt(lightClock).lightOffset;
        int clamped = 0;
        for (int p = 0; p < frameSize; ++p) {
            const std::uint8_t* w = referenceWarpedImage + p;
            const int index = offset + p / frameWidth * lightMapSide + p % frameWidth +
                              2560 * (w[2] - w[-2]) + 2 * (w[2 * frameWidth] - w[-2 * frameWidth]);
            clamped += index < 0 || index >= lightMapSize;
        }
        return clamped;
    }
};

TEST_F(FastMatchesReference, TablesAreTheSameBytes) {
    EXPECT_EQ(std::memcmp(LightMap, referenceLightMap, sizeof LightMap), 0);
    EXPECT_EQ(std::memcmp(rowPlane, referenceRowPlane, sizeof rowPlane), 0);
    EXPECT_EQ(std::memcmp(columnPlane, referenceColumnPlane, sizeof columnPlane), 0);
}

TEST_F(FastMatchesReference, TablesBuiltAgainOverOtherBytesAreTheSame) {
    std::memset(LightMap, 0x5A, sizeof LightMap);
    std::memset(rowPlane, 0x5A, sizeof rowPlane);
    std::memset(columnPlane, 0x5A, sizeof columnPlane);
    buildLightMap();
    buildWarpPlanes();
    EXPECT_EQ(std::memcmp(LightMap, referenceLightMap, sizeof LightMap), 0);
    EXPECT_EQ(std::memcmp(rowPlane, referenceRowPlane, sizeof rowPlane), 0);
    EXPECT_EQ(std::memcmp(columnPlane, referenceColumnPlane, sizeof columnPlane), 0);
}

// All 480 scroll rows, each with another light position; together they
// sweep the 100-second period and include t = 0, 25,000 and 75,000.
TEST_F(FastMatchesReference, EmbeddedImageEveryScrollRowAcrossTheLightPeriod) {
    fillTexture(embeddedImage, Texture);
    expectSameFrames(pass_cases::everyScrollRow());
}

// Texel values 0 and 255 side by side make slopes of +-255: lookups far off
// the map and clamped, on every side. Every read must stay in its storage
// (the sanitizer build checks that).
TEST_F(FastMatchesReference, ExtremeImagesMatchAndStayInBounds) {
    const std::vector<pass_cases::Moment> moments = pass_cases::extremeImageMoments();
    for (const pass_cases::ExtremeImage& image : pass_cases::extremeImages) {
        SCOPED_TRACE(image.name);
        pass_cases::fillTextureWith(image);
        int clamped = 0;
        expectSameFrames(moments, &clamped);
        EXPECT_GT(clamped, 0) << "the image should push lookups off the map";
    }
}

// The AVX2 lighting pass works every byte out from the map's formula, the
// portable one reads the map. Rows of random heights give slopes of every
// size in both directions, so lookups land all over the map, past its
// sides (where a column runs on into the next row) and off both ends
// (clamped), for light windows across the whole period.
TEST(LightRow, FormulaMatchesTheMapForRandomSlopes) {
#if defined(__x86_64__) || defined(__i386__)
    if (!cpuHasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    buildLightMap();
    std::vector<std::uint8_t> expected(frameWidth), actual(frameWidth);
    pass_cases::forRandomSlopeRows(
        [&](const std::uint8_t* row, std::int32_t mapIndex, std::uint32_t clock, int y) {
            lightRowPortable(row, mapIndex, expected.data());
            lightRowAvx2(row, mapIndex, actual.data());
            EXPECT_EQ(expected, actual) << "light clock " << clock << ", row " << y;
            return expected == actual;  // the first difference says it all
        });
#else
    GTEST_SKIP() << "the AVX2 passes are built for x86 only";
#endif
}

}  // namespace
