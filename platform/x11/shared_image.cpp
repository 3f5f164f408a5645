/*
 * Builds an XImage over a System V shared memory segment that this process and the X server both
 * map. The image header comes first, because its row length decides how large the segment must be;
 * the segment is then attached on both sides and becomes the image's pixel memory. A failure at
 * any step undoes the earlier ones and gives null. The caller keeps the segment record and hands
 * it back with the image for the teardown.
 */
#include "platform/x11/shared_image.h"

#include "platform/x11/x_errors.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>

namespace platform::x11 {
namespace {

// A shared segment the server can attach (it cannot over the network).
bool attachSegment(Display* display, XShmSegmentInfo& segment, std::size_t bytes, bool writable) {
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) return false;
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        return false;
    }
    segment.readOnly = writable ? False : True;
    // Errors of earlier requests must arrive before the trap is set, or they would count as a
    // refused attach.
    XSync(display, False);
    bool attached = false;
    {
        ErrorTrap trap;
        XShmAttach(display, &segment);
        // XShmAttach only queues the request, so a refusal is known after this round trip.
        XSync(display, False);
        attached = trap.refusals() == 0;
    }
    // Gone once both sides have let go of it.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(segment.shmaddr);
        return false;
    }
    return true;
}

}  // namespace

XImage* makeSharedImage(Display* display, Visual* visual, int depth, int bytesPerPixel,
                        XShmSegmentInfo& segment, int width, int height, bool serverWrites) {
    XImage* made =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!made) return nullptr;
    if (made->bits_per_pixel != 8 * bytesPerPixel ||
        !attachSegment(display, segment, static_cast<std::size_t>(made->bytes_per_line) * height,
                       serverWrites)) {
        XDestroyImage(made);
        return nullptr;
    }
    made->data = segment.shmaddr;
    return made;
}

void dropSharedImage(Display* display, XShmSegmentInfo& segment, XImage*& image) {
    if (!image) return;
    XShmDetach(display, &segment);
    XSync(display, False);
    shmdt(segment.shmaddr);
    // The pixels belonged to the segment, so XDestroyImage must find no data to free.
    image->data = nullptr;
    XDestroyImage(image);
    image = nullptr;
}

}  // namespace platform::x11
