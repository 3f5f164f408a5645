/*
 * Averages the frame block by block, reading each block's rows straight from the source and
 * writing one byte for it.
 */
#include "tools/frame/shrink_frame.h"

#include "effect/frame_types.h"

std::vector<std::uint8_t> shrinkFrame(const std::uint8_t* frame, int factor) {
    const int width = frameWidth / factor, height = frameHeight / factor;
    const int block = factor * factor;
    std::vector<std::uint8_t> small(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint8_t* row = frame + (y * factor + dy) * frameWidth + x * factor;
                for (int dx = 0; dx < factor; ++dx) sum += row[dx];
            }
            // Half a block is added to round to nearest: with factor 2, a sum of 11 gives (11 + 2)
            // / 4 = 3, not 2.
            small[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>((sum + block / 2) / block);
        }
    }
    return small;
}
