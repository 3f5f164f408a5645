#include "platform/sdl/picture_scaler.h"

#include "platform/sdl/palette_rows.h"

#include <algorithm>
#include <cstring>

namespace platform::sdl {

Area fitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return {};
    const long long wide = static_cast<long long>(windowWidth) * pictureHeight;
    const long long tall = static_cast<long long>(windowHeight) * pictureWidth;
    Area area;
    if (wide >= tall) {  // bars left and right
        area.height = windowHeight;
        area.width = static_cast<int>((tall + pictureHeight / 2) / pictureHeight);
    } else {  // bars above and below
        area.width = windowWidth;
        area.height = static_cast<int>((wide + pictureWidth / 2) / pictureWidth);
    }
    area.x = (windowWidth - area.width) / 2;
    area.y = (windowHeight - area.height) / 2;
    return area;
}

namespace {

// Nearest picture coordinate for each window coordinate (sampling at pixel
// centres), and for each picture coordinate the first window coordinate
// showing it.
void buildMap(int pictureSize, int windowSize, std::vector<std::uint16_t>& source,
              std::vector<int>& first) {
    source.resize(static_cast<std::size_t>(windowSize));
    first.assign(static_cast<std::size_t>(pictureSize) + 1, windowSize);
    for (int w = windowSize - 1; w >= 0; --w) {
        const int p = static_cast<int>((2LL * w + 1) * pictureSize / (2LL * windowSize));
        source[static_cast<std::size_t>(w)] = static_cast<std::uint16_t>(p);
        first[static_cast<std::size_t>(p)] = w;
    }
    // Picture coordinates that no window coordinate shows (shrinking) start
    // where the next one does.
    for (int p = pictureSize - 1; p >= 0; --p)
        first[static_cast<std::size_t>(p)] =
            std::min(first[static_cast<std::size_t>(p)], first[static_cast<std::size_t>(p) + 1]);
}

}  // namespace

void PictureScaler::configure(int pictureWidth, int pictureHeight, Area target) {
    pictureWidth_ = pictureWidth;
    pictureHeight_ = pictureHeight;
    target_ = target;
    spreadEnlarged_ = nullptr;
    if (target.empty() || pictureWidth <= 0 || pictureHeight <= 0) {
        target_ = {};
        sourceColumn_.clear();
        sourceRow_.clear();
        firstColumn_.assign(1, 0);
        firstRow_.assign(1, 0);
        return;
    }
    buildMap(pictureWidth, target.width, sourceColumn_, firstColumn_);
    buildMap(pictureHeight, target.height, sourceRow_, firstRow_);
    // Room for a vector read past the last converted pixel.
    converted_.assign(static_cast<std::size_t>(pictureWidth) + 8, 0);
    spreadEnlarged_ = target.width >= pictureWidth ? enlargedRowSpreader() : nullptr;
}

Area PictureScaler::windowAreaOf(Area pictureArea) const {
    if (target_.empty()) return {};
    const int left = std::clamp(pictureArea.x, 0, pictureWidth_);
    const int top = std::clamp(pictureArea.y, 0, pictureHeight_);
    const int right = std::clamp(pictureArea.x + pictureArea.width, left, pictureWidth_);
    const int bottom = std::clamp(pictureArea.y + pictureArea.height, top, pictureHeight_);
    const int x0 = firstColumn_[static_cast<std::size_t>(left)];
    const int x1 = firstColumn_[static_cast<std::size_t>(right)];
    const int y0 = firstRow_[static_cast<std::size_t>(top)];
    const int y1 = firstRow_[static_cast<std::size_t>(bottom)];
    return Area{target_.x + x0, target_.y + y0, x1 - x0, y1 - y0};
}

void PictureScaler::draw(const std::uint8_t* picture, long picturePitch, Area pictureArea,
                         const std::array<std::uint32_t, 256>& colours, std::uint32_t* window,
                         long windowPitchBytes) const {
    const Area area = windowAreaOf(pictureArea);
    if (area.empty()) return;
    const int left = std::clamp(pictureArea.x, 0, pictureWidth_);
    const int right = std::clamp(pictureArea.x + pictureArea.width, left, pictureWidth_);
    std::uint32_t* const converted = converted_.data();
    // Window columns of the area, and the picture column each one shows,
    // counted from the area's first picture column.
    const std::uint16_t* const columns = sourceColumn_.data() + (area.x - target_.x);
    auto* const base = reinterpret_cast<std::uint8_t*>(window);
    const std::size_t rowBytes = static_cast<std::size_t>(area.width) * sizeof(std::uint32_t);
    const std::uint32_t* previous = nullptr;
    int previousSource = -1;
    for (int y = area.y; y < area.y + area.height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(base + y * windowPitchBytes) + area.x;
        const int sourceRow = sourceRow_[static_cast<std::size_t>(y - target_.y)];
        if (sourceRow == previousSource) {
            // An enlarged picture row covers several window rows: copy the one
            // already made.
            std::memcpy(out, previous, rowBytes);
            continue;
        }
        // Each picture pixel through the colours once, then spread over the
        // window columns that show it.
        convertRow(picture + sourceRow * picturePitch + left, 0, right - left, colours, converted);
        spreadRow(converted, left, columns, area.width, out);
        previous = out;
        previousSource = sourceRow;
    }
}

void PictureScaler::spreadRow(const std::uint32_t* converted, int left,
                              const std::uint16_t* columns, int width, std::uint32_t* out) const {
    if (spreadEnlarged_) {
        spreadEnlarged_(converted, left, columns, width, out);
        return;
    }
    for (int x = 0; x < width; ++x) out[x] = converted[columns[x] - left];
}

}  // namespace platform::sdl
