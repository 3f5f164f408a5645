#include "platform/wayland/shm_buffer.h"

#include "platform/desktop/say.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::wayland {
void ShmBuffer::released(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; }

std::unique_ptr<ShmBuffer> ShmBuffer::create(wl_shm* shm, int width, int height) {
    std::unique_ptr<ShmBuffer> made(new ShmBuffer());
    made->width_ = width;
    made->height_ = height;
    made->bytes_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const int fd = memfd_create("marevo-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(made->bytes_)) != 0) {
        desktop::say("no shared memory for a %dx%d frame: %s", width, height, std::strerror(errno));
        if (fd >= 0) close(fd);
        return nullptr;
    }
    // The compositor may rely on the size never shrinking under it.
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK);
    void* mapped = mmap(nullptr, made->bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
        desktop::say("cannot map the memory of a %dx%d frame: %s", width, height,
                     std::strerror(errno));
        close(fd);
        return nullptr;
    }
    made->pixels_ = static_cast<std::uint32_t*>(mapped);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(made->bytes_));
    made->buffer_ =
        wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory; neither the pool nor the
    // descriptor is needed any more.
    wl_shm_pool_destroy(pool);
    close(fd);
    static const wl_buffer_listener listener{released};
    wl_buffer_add_listener(made->buffer_, &listener, made.get());
    return made;
}

ShmBuffer::~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (pixels_) munmap(pixels_, bytes_);
}

void ShmBuffer::attach(wl_surface* surface) {
    // Takes effect only at the surface's next commit, which is left to the caller.
    wl_surface_attach(surface, buffer_, 0, 0);
    busy_ = true;
}

}  // namespace platform::wayland
