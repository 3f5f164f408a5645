// A buffer brought up to date from the damage it missed, merged once: after
// any run of frames, drawn every other frame or after a longer wait, it
// holds what a buffer drawn whole from the frame holds, byte for byte.
#include "platform/wayland/missed_parts.h"

#include "platform/pixels/area.h"
#include "platform/pixels/changed_columns.h"
#include "platform/pixels/changed_parts.h"
#include "platform/pixels/frame_scaler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using platform::pixels::Area;

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;

struct Buffer {
    std::vector<std::uint32_t> pixels;
    std::vector<Area> missed;
};

TEST(MissedParts, CatchABufferUpToTheFrameByteForByte) {
    const struct {
        int width, height;
    } windows[] = {{1920, 1080}, {1280, 720}, {640, 480}, {1000, 700}, {320, 240}};
    std::array<std::uint32_t, 256> colours{};
    for (std::uint32_t i = 0; i < 256; ++i) colours[i] = i * 0x010307u + 0x40;
    for (const auto& window : windows) {
        SCOPED_TRACE(std::to_string(window.width) + " x " + std::to_string(window.height));
        platform::pixels::FrameScaler scaler;
        scaler.configure(
            frameWidth, frameHeight,
            platform::pixels::fitFrame(frameWidth, frameHeight, window.width, window.height));
        const long pitchBytes = window.width * 4L;
        const std::size_t windowPixels = static_cast<std::size_t>(window.width) * window.height;
        std::vector<std::uint8_t> frame(frameWidth * frameHeight, 0), kept = frame;
        std::array<Buffer, 2> buffers;
        for (Buffer& buffer : buffers) {
            buffer.pixels.assign(windowPixels, 0);
            scaler.draw(frame.data(), frameWidth, {0, 0, frameWidth, frameHeight}, colours,
                        buffer.pixels.data(), pitchBytes);
        }
        std::vector<std::uint32_t> whole(windowPixels, 0);
        platform::pixels::ChangedColumns columns;
        std::mt19937 random(7);
        int next = 0;
        for (int step = 0; step < 120; ++step) {
            // Some blobs of new indices (none now and then), in bands and
            // across them.
            const int blobs = static_cast<int>(random() % 6);
            for (int blob = 0; blob < blobs; ++blob) {
                const int x = static_cast<int>(random() % frameWidth);
                const int y = static_cast<int>(random() % frameHeight);
                const int w = 1 + static_cast<int>(random() % 90);
                const int h = 1 + static_cast<int>(random() % 40);
                const auto index = static_cast<std::uint8_t>(random());
                for (int row = y; row < std::min(frameHeight, y + h); ++row)
                    for (int column = x; column < std::min(frameWidth, x + w); ++column)
                        if (random() % 3 != 0) frame[row * frameWidth + column] = index;
            }
            const std::vector<Area> damage = platform::pixels::keepChangedParts(
                frame.data(), kept.data(), frameWidth, {0, 0, frameWidth, frameHeight}, columns);
            for (Buffer& buffer : buffers)
                buffer.missed.insert(buffer.missed.end(), damage.begin(), damage.end());
            // Mostly the buffers in turn; now and then a frame with none
            // free, or the same buffer again.
            const unsigned chance = random() % 8;
            if (chance == 0) continue;
            Buffer& buffer = buffers[static_cast<std::size_t>(next)];
            if (chance != 1) next = 1 - next;
            for (const Area& part : platform::wayland::mergeMissedParts(
                     buffer.missed, frameWidth, frameHeight, platform::pixels::changedSpanGap))
                scaler.draw(frame.data(), frameWidth, part, colours, buffer.pixels.data(),
                            pitchBytes);
            buffer.missed.clear();
            scaler.draw(frame.data(), frameWidth, {0, 0, frameWidth, frameHeight}, colours,
                        whole.data(), pitchBytes);
            ASSERT_EQ(buffer.pixels, whole) << "after frame " << step;
        }
    }
}

TEST(MissedParts, MergeTheBandsOfTwoFramesOnce) {
    const struct {
        const char* what;
        std::vector<Area> missed;
        std::vector<Area> parts;
    } cases[] = {
        {"nothing", {}, {}},
        {"one band's spans overlapping", {{0, 8, 40, 8}, {30, 8, 50, 8}}, {{0, 8, 80, 8}}},
        {"closer than the gap", {{0, 8, 40, 8}, {60, 8, 10, 8}}, {{0, 8, 70, 8}}},
        {"farther apart", {{0, 8, 40, 8}, {100, 8, 10, 8}}, {{0, 8, 40, 8}, {100, 8, 10, 8}}},
        {"two bands, out of order",
         {{0, 16, 8, 8}, {0, 8, 8, 8}, {4, 16, 8, 8}},
         {{0, 8, 8, 8}, {0, 16, 12, 8}}},
        {"the whole frame stands for all", {{0, 8, 8, 8}, {0, 0, 640, 480}}, {{0, 0, 640, 480}}},
        {"empty areas left out", {{5, 8, 0, 8}, {0, 8, 8, 8}}, {{0, 8, 8, 8}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        EXPECT_EQ(platform::wayland::mergeMissedParts(each.missed, 640, 480, 32), each.parts);
    }
}

}  // namespace
