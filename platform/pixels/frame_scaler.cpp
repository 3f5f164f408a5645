#include "platform/pixels/frame_scaler.h"

#include "platform/pixels/pixel_layout.h"

#include <algorithm>

namespace platform::pixels {

namespace {

// Nearest frame coordinate for each window coordinate (sampling at pixel
// centres), and for each frame coordinate the first window coordinate
// showing it.
void buildMap(int frameSize, int windowSize, std::vector<std::uint16_t>& source,
              std::vector<int>& first) {
    source.resize(static_cast<std::size_t>(windowSize));
    // Starting every entry at windowSize lets the extra last entry close the final range.
    // Shrinking 4 to 2 gives source 1, 3 and first 0, 0, 1, 1, 2: frame coordinates 0 and 2 get
    // empty ranges.
    first.assign(static_cast<std::size_t>(frameSize) + 1, windowSize);
    // Runs downwards so that the last write to first[p] is the smallest window coordinate showing
    // p.
    for (int w = windowSize - 1; w >= 0; --w) {
        // The centre w + 1/2 is scaled in doubled whole numbers: for 4 onto 8, w = 3 gives 7 * 4 /
        // 16 = 1. The result stays below frameSize, which must not exceed 65536 for the 16-bit
        // entries.
        const int p = static_cast<int>((2LL * w + 1) * frameSize / (2LL * windowSize));
        source[static_cast<std::size_t>(w)] = static_cast<std::uint16_t>(p);
        first[static_cast<std::size_t>(p)] = w;
    }
    // Frame coordinates that no window coordinate shows (shrinking) start
    // where the next one does.
    for (int p = frameSize - 1; p >= 0; --p)
        first[static_cast<std::size_t>(p)] =
            std::min(first[static_cast<std::size_t>(p)], first[static_cast<std::size_t>(p) + 1]);
}

}  // namespace

template <typename Pixel>
void scaledRowsPortable(const std::uint8_t* indices, int, const std::uint16_t* columns, int width,
                        const std::uint32_t* colours, Pixel* out, long pitchBytes, int rows) {
    // Row after row, each from its start to its end (see the vectorised one).
    auto* const base = reinterpret_cast<std::uint8_t*>(out);
    for (int row = 0; row < rows; ++row) {
        Pixel* const window = reinterpret_cast<Pixel*>(base + row * pitchBytes);
        for (int x = 0; x < width; ++x)
            window[x] = static_cast<Pixel>(colours[indices[columns[x]]]);
    }
}

template void scaledRowsPortable(const std::uint8_t*, int, const std::uint16_t*, int,
                                 const std::uint32_t*, std::uint8_t*, long, int);
template void scaledRowsPortable(const std::uint8_t*, int, const std::uint16_t*, int,
                                 const std::uint32_t*, std::uint16_t*, long, int);
template void scaledRowsPortable(const std::uint8_t*, int, const std::uint16_t*, int,
                                 const std::uint32_t*, std::uint32_t*, long, int);

void FrameScaler::configure(int frameWidth, int frameHeight, Area target, bool vectors) {
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    target_ = target;
    enlargedInVectors_ = false;
    if (target.empty() || frameWidth <= 0 || frameHeight <= 0) {
        target_ = {};
        sourceColumn_.clear();
        sourceRow_.clear();
        firstColumn_.assign(1, 0);
        firstRow_.assign(1, 0);
        return;
    }
    buildMap(frameWidth, target.width, sourceColumn_, firstColumn_);
    buildMap(frameHeight, target.height, sourceRow_, firstRow_);
    enlargedInVectors_ = vectors && target.width >= frameWidth;
}

Area FrameScaler::windowAreaOf(Area frameArea) const {
    if (target_.empty()) return {};
    const int left = std::clamp(frameArea.x, 0, frameWidth_);
    const int top = std::clamp(frameArea.y, 0, frameHeight_);
    const int right = std::clamp(frameArea.x + frameArea.width, left, frameWidth_);
    const int bottom = std::clamp(frameArea.y + frameArea.height, top, frameHeight_);
    // The ranges are half open, so right may equal frameWidth_ and read the extra entry. With 4
    // columns shown on 8, frame columns 1 and 2 give x0 = 2 and x1 = 6. When shrinking, x0 can
    // equal x1, and nothing is drawn.
    const int x0 = firstColumn_[static_cast<std::size_t>(left)];
    const int x1 = firstColumn_[static_cast<std::size_t>(right)];
    const int y0 = firstRow_[static_cast<std::size_t>(top)];
    const int y1 = firstRow_[static_cast<std::size_t>(bottom)];
    return Area{target_.x + x0, target_.y + y0, x1 - x0, y1 - y0};
}

template <typename Pixel>
void FrameScaler::draw(const std::uint8_t* frame, long framePitch, Area frameArea,
                       const std::array<std::uint32_t, 256>& colours, Pixel* window,
                       long windowPitchBytes, Area origin) const {
    const Area area = windowAreaOf(frameArea);
    if (area.empty()) return;
    static const ScaledRows<Pixel> vectorised = enlargedScaledRows<Pixel>();
    const ScaledRows<Pixel> write =
        enlargedInVectors_ && vectorised ? vectorised : scaledRowsPortable<Pixel>;
    const int top = std::clamp(frameArea.y, 0, frameHeight_);
    const int bottom = std::clamp(frameArea.y + frameArea.height, top, frameHeight_);
    // Window columns of the area, and the frame column each one shows.
    const std::uint16_t* const columns = sourceColumn_.data() + (area.x - target_.x);
    auto* const base = reinterpret_cast<std::uint8_t*>(window);
    // Each frame row once, into the window rows that show it (none for a
    // row left out in shrinking).
    for (int row = top; row < bottom; ++row) {
        const int first = firstRow_[static_cast<std::size_t>(row)];
        const int rows = firstRow_[static_cast<std::size_t>(row) + 1] - first;
        if (rows <= 0) continue;
        auto* out =
            reinterpret_cast<Pixel*>(base + (target_.y + first - origin.y) * windowPitchBytes) +
            (area.x - origin.x);
        write(frame + row * framePitch, frameWidth_, columns, area.width, colours.data(), out,
              windowPitchBytes, rows);
    }
}

// The template's body is visible only here, so each pixel size callers use needs its own
// instantiation.
template void FrameScaler::draw(const std::uint8_t*, long, Area,
                                const std::array<std::uint32_t, 256>&, std::uint8_t*, long,
                                Area) const;
template void FrameScaler::draw(const std::uint8_t*, long, Area,
                                const std::array<std::uint32_t, 256>&, std::uint16_t*, long,
                                Area) const;
template void FrameScaler::draw(const std::uint8_t*, long, Area,
                                const std::array<std::uint32_t, 256>&, std::uint32_t*, long,
                                Area) const;

void FrameScaler::draw(const std::uint8_t* frame, long framePitch, Area frameArea,
                       const std::array<std::uint32_t, 256>& colours, void* window,
                       int bytesPerPixel, long windowPitchBytes, Area origin) const {
    withPixelType(bytesPerPixel, [&](auto pixel) {
        draw(frame, framePitch, frameArea, colours, static_cast<decltype(pixel)*>(window),
             windowPitchBytes, origin);
    });
}

}  // namespace platform::pixels
