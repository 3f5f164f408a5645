#include "platform/x11/server_scaled_window.h"

#include "platform/sdl/palette_rows.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace platform::x11 {

using namespace sdl;

struct ServerScaledWindow::State {
    Display* display = nullptr;
    Window window = 0;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;  // the frame's colours, in the shared segment
    Pixmap pixmap = 0;        // the frame on the server
    GC gc = nullptr;
    Picture source = 0;
    Picture destination = 0;
    int width = 0;  // frame size the image and pixmap have
    int height = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    Area target;
    FrameScaler mapping;  // which window pixels show which frame pixels

    ~State() {
        if (!display) return;
        if (destination) XRenderFreePicture(display, destination);
        if (source) XRenderFreePicture(display, source);
        if (gc) XFreeGC(display, gc);
        if (pixmap) XFreePixmap(display, pixmap);
        dropImage();
        XSync(display, False);
    }

    void dropImage() {
        if (!image) return;
        XShmDetach(display, &segment);
        XSync(display, False);
        shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
    }
};

namespace {

bool attachFailed = false;
int noteAttachFailure(Display*, XErrorEvent*) {
    attachFailed = true;
    return 0;
}

// A shared segment the server can attach (it cannot over the network).
bool attachSegment(Display* display, XShmSegmentInfo& segment, std::size_t bytes) {
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) return false;
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        return false;
    }
    segment.readOnly = True;
    XSync(display, False);
    attachFailed = false;
    auto previous = XSetErrorHandler(noteAttachFailure);
    XShmAttach(display, &segment);
    XSync(display, False);
    XSetErrorHandler(previous);
    // Gone once both sides have let go of it.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (attachFailed) {
        shmdt(segment.shmaddr);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<ServerScaledWindow> ServerScaledWindow::attach(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return attach(info.info.x11.display, info.info.x11.window);
}

std::unique_ptr<ServerScaledWindow> ServerScaledWindow::attach(Display* display, Window window) {
    int event = 0;
    int error = 0;
    if (!XShmQueryExtension(display) || !XRenderQueryExtension(display, &event, &error))
        return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
    const Visual* visual = attributes.visual;
    if (attributes.depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF)
        return nullptr;
    XRenderPictFormat* format = XRenderFindVisualFormat(display, attributes.visual);
    if (!format) return nullptr;
    auto state = std::make_unique<State>();
    state->display = display;
    state->window = window;
    state->destination = XRenderCreatePicture(display, state->window, format, 0, nullptr);
    state->gc = XCreateGC(display, state->window, 0, nullptr);
    return std::unique_ptr<ServerScaledWindow>(new ServerScaledWindow(std::move(state)));
}

ServerScaledWindow::ServerScaledWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
ServerScaledWindow::~ServerScaledWindow() = default;

std::uint32_t ServerScaledWindow::pixelOf(std::uint8_t red, std::uint8_t green,
                                          std::uint8_t blue) const {
    return (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
}

bool ServerScaledWindow::draw(std::uint8_t* remembered, long pitch, int width, int height,
                              Area changed, Area shown, bool whole,
                              const std::array<std::uint32_t, 256>& colours,
                              const std::uint8_t* fresh, long freshPitch) {
    State& s = *state_;
    Display* display = s.display;
    if (width <= 0 || height <= 0) {  // nothing to show yet: a black window
        const XRenderColor black{0, 0, 0, 0xFFFF};
        XRenderFillRectangle(display, PictOpSrc, s.destination, &black, 0, 0, 0x7FFF, 0x7FFF);
        XFlush(display);
        return true;
    }
    if (width != s.width || height != s.height || !s.image) {
        // An image and a pixmap of the frame's size.
        s.dropImage();
        if (s.source) XRenderFreePicture(display, s.source);
        if (s.pixmap) XFreePixmap(display, s.pixmap);
        s.source = 0;
        s.pixmap = 0;
        s.width = s.height = 0;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, s.window, &attributes)) return false;
        s.image = XShmCreateImage(display, attributes.visual, 24, ZPixmap, nullptr, &s.segment,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!s.image) return false;
        if (s.image->bits_per_pixel != 32 ||
            !attachSegment(display, s.segment,
                           static_cast<std::size_t>(s.image->bytes_per_line) * height)) {
            XDestroyImage(s.image);
            s.image = nullptr;
            return false;
        }
        s.image->data = s.segment.shmaddr;
        s.pixmap = XCreatePixmap(display, s.window, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 24);
        s.source = XRenderCreatePicture(display, s.pixmap,
                                        XRenderFindVisualFormat(display, attributes.visual), 0,
                                        nullptr);
        XRenderSetPictureFilter(display, s.source, FilterNearest, nullptr, 0);
        // Never-written pixels are black, as on a freshly set mode.
        const XRenderColor black{0, 0, 0, 0xFFFF};
        XRenderFillRectangle(display, PictOpSrc, s.source, &black, 0, 0,
                             static_cast<unsigned>(width), static_cast<unsigned>(height));
        s.width = width;
        s.height = height;
        s.windowWidth = 0;  // the transform follows
        whole = true;
    }
    XWindowAttributes attributes;
    if (whole && XGetWindowAttributes(display, s.window, &attributes) &&
        (attributes.width != s.windowWidth || attributes.height != s.windowHeight)) {
        s.windowWidth = attributes.width;
        s.windowHeight = attributes.height;
        s.target = fitFrame(width, height, s.windowWidth, s.windowHeight);
        if (s.target.empty()) return false;
        s.mapping.configure(width, height, s.target);
        // Window pixel (x, y) of the target shows frame pixel
        // (x * width / target width, y * height / target height).
        XTransform transform{};
        transform.matrix[0][0] = XDoubleToFixed(static_cast<double>(width) / s.target.width);
        transform.matrix[1][1] = XDoubleToFixed(static_cast<double>(height) / s.target.height);
        transform.matrix[2][2] = XDoubleToFixed(1.0);
        XRenderSetPictureTransform(display, s.source, &transform);
    }
    const Area area = whole ? shown : changed;
    // The area's colours into the shared image, then onto the pixmap.
    const int left = std::clamp(area.x, 0, width);
    const int top = std::clamp(area.y, 0, height);
    const int right = std::clamp(area.x + area.width, left, width);
    const int bottom = std::clamp(area.y + area.height, top, height);
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* kept = remembered + y * pitch;
        auto* out = reinterpret_cast<std::uint32_t*>(s.image->data + y * s.image->bytes_per_line);
        if (fresh && !whole)
            convertChangedRow(fresh + y * freshPitch, kept, left, right, colours, out);
        else
            convertRow(kept, left, right, colours, out);
    }
    if (whole) {
        const XRenderColor black{0, 0, 0, 0xFFFF};
        XRenderFillRectangle(display, PictOpSrc, s.destination, &black, 0, 0,
                             static_cast<unsigned>(s.windowWidth),
                             static_cast<unsigned>(s.windowHeight));
    }
    if (right > left && bottom > top) {
        XShmPutImage(display, s.pixmap, s.gc, s.image, left, top, left, top,
                     static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top),
                     False);
        // The window pixels whose nearest frame pixels lie in the area.
        const Area windowArea = s.mapping.windowAreaOf(Area{left, top, right - left, bottom - top});
        XRenderComposite(display, PictOpSrc, s.source, None, s.destination,
                         windowArea.x - s.target.x, windowArea.y - s.target.y, 0, 0, windowArea.x,
                         windowArea.y, static_cast<unsigned>(windowArea.width),
                         static_cast<unsigned>(windowArea.height));
    }
    // The server has read the image before the next frame writes it.
    XSync(display, False);
    return true;
}

}  // namespace platform::x11
