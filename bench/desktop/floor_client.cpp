// The floor of what showing the saver costs on an X server: a client that
// hands the server what marevo hands it, 60 times a second, and does nothing
// else. A full-screen window; the 640 x 480 frame fitted into it, aspect
// kept; each frame, per band of 8 frame rows, one part of half the frame's
// width (the left or the right half, by band and frame), so half of the
// frame changes, put from a shared segment where each part lies packed at
// its own width, as marevo packs its changed parts. The parts' pixels are
// made once, before the first frame: what is left is the requests, the
// server's copying and one wake-up a frame (the sleep to the next tick).
// With --writes it also stores every byte of each part before putting it,
// as any client that draws its frames must: the floor of a saver whose
// pixels change, with nothing to work out.
// Runs until it is killed. Usage: DISPLAY=:N marevo-floor-x [--writes]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

int main(int argc, char** argv) {
    const bool writes = argc > 1 && std::strcmp(argv[1], "--writes") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) return 1;
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, screen);
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, depth, InputOutput, visual,
                      CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);

    // Where the frame lands, and its parts for the two kinds of frame.
    const int shown = std::min(width * 480 / 640, height);
    const int targetWidth = shown * 640 / 480;
    const int left = (width - targetWidth) / 2;
    const int top = (height - shown) / 2;
    struct Part {
        int x, y, width, height;
        long offset;
    };
    XShmSegmentInfo segment{};
    XImage* image =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image) return 1;
    std::vector<Part> parts[2];
    long bytes = 0;
    for (int kind = 0; kind < 2; ++kind) {
        for (int band = 0; band < 480 / 8; ++band) {
            Part part{left + ((band + kind) % 2) * (targetWidth / 2), top + band * 8 * shown / 480,
                      targetWidth / 2, 0, bytes};
            part.height = top + (band + 1) * 8 * shown / 480 - part.y;
            const long rowBytes = (part.width * image->bits_per_pixel + 31) / 32 * 4;
            bytes += (rowBytes * part.height + 63) / 64 * 64;
            parts[kind].push_back(part);
        }
    }
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(bytes), IPC_CREAT | 0600);
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmid < 0 || segment.shmaddr == reinterpret_cast<char*>(-1) ||
        !XShmAttach(display, &segment))
        return 1;
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    for (long at = 0; at < bytes; ++at)
        image->data[at] = static_cast<char>((at * 2654435761u) >> 24);

    timespec tick{};
    clock_gettime(CLOCK_MONOTONIC, &tick);
    for (unsigned frame = 0;; ++frame) {
        tick.tv_nsec += 16666667;
        if (tick.tv_nsec >= 1000000000) {
            tick.tv_nsec -= 1000000000;
            ++tick.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &tick, nullptr);
        while (XPending(display)) {  // the last frame's completion
            XEvent event;
            XNextEvent(display, &event);
        }
        const std::vector<Part>& now = parts[frame % 2];
        for (const Part& part : now) {
            XImage packed = *image;
            packed.width = part.width;
            packed.height = part.height;
            packed.bytes_per_line = (part.width * image->bits_per_pixel + 31) / 32 * 4;
            packed.data = image->data + part.offset;
            if (writes)
                std::memset(packed.data, static_cast<int>(frame & 0xFF),
                            static_cast<std::size_t>(packed.bytes_per_line) * part.height);
            XShmPutImage(display, window, gc, &packed, 0, 0, part.x, part.y,
                         static_cast<unsigned>(part.width), static_cast<unsigned>(part.height),
                         &part == &now.back());
        }
        XFlush(display);
    }
}
