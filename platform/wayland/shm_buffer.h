// A wl_shm buffer of 32-bit XRGB pixels in memory of its own, and whether
// the compositor still holds it: between attaching it and the release
// event it must not be written.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>

namespace platform::wayland {

class ShmBuffer {
public:
    // Null where the memory cannot be had (the reason on stderr).
    static std::unique_ptr<ShmBuffer> create(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    std::uint32_t* pixels() const { return pixels_; }
    int width() const { return width_; }
    int height() const { return height_; }
    long pitchBytes() const { return static_cast<long>(width_) * 4; }

    // Handed to the compositor: busy until it lets go.
    void attach(wl_surface* surface);
    bool busy() const { return busy_; }

private:
    ShmBuffer() = default;
    static void released(void* data, wl_buffer*);

    wl_buffer* buffer_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool busy_ = false;
};

}  // namespace platform::wayland
