#include "platform/pixels/frame_scaler.h"

#include "platform/pixels/palette_rows.h"
#include "platform/pixels/pixel_layout.h"

#include <algorithm>
#include <cstring>

namespace platform::pixels {

namespace {

// Nearest frame coordinate for each window coordinate (sampling at pixel
// centres), and for each frame coordinate the first window coordinate
// showing it.
void buildMap(int frameSize, int windowSize, std::vector<std::uint16_t>& source,
              std::vector<int>& first) {
    source.resize(static_cast<std::size_t>(windowSize));
    first.assign(static_cast<std::size_t>(frameSize) + 1, windowSize);
    for (int w = windowSize - 1; w >= 0; --w) {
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

void FrameScaler::configure(int frameWidth, int frameHeight, Area target) {
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    target_ = target;
    spreadEnlarged_ = nullptr;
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
    // Room for a vector read past the last converted pixel.
    converted_.assign(static_cast<std::size_t>(frameWidth) + 8, 0);
    spreadEnlarged_ = target.width >= frameWidth ? enlargedRowSpreader() : nullptr;
}

Area FrameScaler::windowAreaOf(Area frameArea) const {
    if (target_.empty()) return {};
    const int left = std::clamp(frameArea.x, 0, frameWidth_);
    const int top = std::clamp(frameArea.y, 0, frameHeight_);
    const int right = std::clamp(frameArea.x + frameArea.width, left, frameWidth_);
    const int bottom = std::clamp(frameArea.y + frameArea.height, top, frameHeight_);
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
    const int left = std::clamp(frameArea.x, 0, frameWidth_);
    const int right = std::clamp(frameArea.x + frameArea.width, left, frameWidth_);
    std::uint32_t* const converted = converted_.data();
    // Window columns of the area, and the frame column each one shows,
    // counted from the area's first frame column.
    const std::uint16_t* const columns = sourceColumn_.data() + (area.x - target_.x);
    auto* const base = reinterpret_cast<std::uint8_t*>(window);
    const std::size_t rowBytes = static_cast<std::size_t>(area.width) * sizeof(Pixel);
    const Pixel* previous = nullptr;
    int previousSource = -1;
    for (int y = area.y; y < area.y + area.height; ++y) {
        auto* out = reinterpret_cast<Pixel*>(base + (y - origin.y) * windowPitchBytes) +
                    (area.x - origin.x);
        const int sourceRow = sourceRow_[static_cast<std::size_t>(y - target_.y)];
        if (sourceRow == previousSource) {
            // An enlarged frame row covers several window rows: copy the one
            // already made.
            std::memcpy(out, previous, rowBytes);
            continue;
        }
        // Each frame pixel through the colours once, then spread over the
        // window columns that show it.
        convertRow(frame + sourceRow * framePitch + left, 0, right - left, colours, converted);
        spreadRow(converted, left, columns, area.width, out);
        previous = out;
        previousSource = sourceRow;
    }
}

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

template <typename Pixel>
void FrameScaler::spreadRow(const std::uint32_t* converted, int left, const std::uint16_t* columns,
                            int width, Pixel* out) const {
    for (int x = 0; x < width; ++x) out[x] = static_cast<Pixel>(converted[columns[x] - left]);
}

void FrameScaler::spreadRow(const std::uint32_t* converted, int left, const std::uint16_t* columns,
                            int width, std::uint32_t* out) const {
    if (spreadEnlarged_) {
        spreadEnlarged_(converted, left, columns, width, out);
        return;
    }
    for (int x = 0; x < width; ++x) out[x] = converted[columns[x] - left];
}

}  // namespace platform::pixels
