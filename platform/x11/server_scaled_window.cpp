#include "platform/x11/server_scaled_window.h"

#include "platform/pixels/changed_columns.h"
#include "platform/pixels/palette_rows.h"
#include "platform/pixels/pixel_layout.h"
#include "platform/x11/visual_layout.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::x11 {

using namespace pixels;

struct ServerScaledWindow::State {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    PixelLayout layout;
    bool indexed = false;    // shown through `colormap`
    bool scaleHere = false;  // into an image of the window's size
    Colormap colormap = 0;
    Colours colours{};
    std::uint8_t darkest = 0;  // the index that shows black best
    XShmSegmentInfo segment{};
    XImage* image = nullptr;     // frame size (packed) or window size (indexed)
    Pixmap pixmap = 0;           // the frame on the server (packed)
    bool pixmapsShared = false;  // the server makes pixmaps in shared segments
    bool sharedPixmap = false;   // `pixmap` is `image`'s segment
    GC gc = nullptr;
    XRenderPictFormat* format = nullptr;
    Picture source = 0;
    Picture destination = 0;
    int width = 0;  // frame size the image and pixmap have
    int height = 0;
    int windowWidth = 0;
    int windowHeight = 0;
    Area target;
    FrameScaler mapping;            // which window pixels show which frame pixels
    ChangedColumns changedColumns;  // of the band being scaled here

    ~State() {
        if (!display) return;
        if (destination) XRenderFreePicture(display, destination);
        dropPicture();
        dropImage();
        if (gc) XFreeGC(display, gc);
        if (colormap) XFreeColormap(display, colormap);
        XSync(display, False);
    }

    XImage* sharedImage(int imageWidth, int imageHeight, bool serverWrites = false);

    void dropPicture() {
        if (source) XRenderFreePicture(display, source);
        if (pixmap) XFreePixmap(display, pixmap);
        source = 0;
        pixmap = 0;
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
bool attachSegment(Display* display, XShmSegmentInfo& segment, std::size_t bytes, bool writable) {
    segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.shmid < 0) return false;
    segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        return false;
    }
    segment.readOnly = writable ? False : True;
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

// Rows of frame pixels that go to the window together: the bounding
// box of what changed in them, one composite each.
constexpr int bandRows = 16;

// Scaling here, the changed parts go as spans of bands of these many rows,
// runs of changed columns closer than the gap joined: about 60 % of the
// frame's pixels for 70 requests a frame, where a frame 17 ms on changes
// in half its pixels, scattered over all of it.
constexpr int scaledBandRows = 8;
constexpr int scaledSpanGap = 32;

bool hasExtension(Display* display, const char* name) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(display, name, &opcode, &event, &error);
}

// The area's indices into pixels of the image's rows, remembering the
// fresh ones; hands on each band's bounding box of converted pixels.
template <typename Pixel, typename Show>
void convertArea(XImage* image, std::uint8_t* remembered, long pitch, const std::uint8_t* fresh,
                 long freshPitch, int left, int top, int right, int bottom, const Colours& colours,
                 Show show) {
    Span band{right, left};
    int bandTop = top;
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* kept = remembered + y * pitch;
        auto* out = reinterpret_cast<Pixel*>(image->data + y * image->bytes_per_line);
        Span converted{left, right};
        if (fresh)
            converted = convertChangedRow(fresh + y * freshPitch, kept, left, right, colours, out);
        else
            convertRow(kept, left, right, colours, out);
        if (!converted.empty()) {
            if (band.empty()) bandTop = y;
            band.left = std::min(band.left, converted.left);
            band.right = std::max(band.right, converted.right);
        }
        if (!band.empty() && (y + 1 - bandTop == bandRows || y + 1 == bottom)) {
            show(Area{band.left, bandTop, band.right - band.left, y + 1 - bandTop});
            band = Span{right, left};
        }
    }
}

}  // namespace

// A shared image in the window's layout; null when the server refuses.
XImage* ServerScaledWindow::State::sharedImage(int imageWidth, int imageHeight, bool serverWrites) {
    XImage* made =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                        static_cast<unsigned>(imageWidth), static_cast<unsigned>(imageHeight));
    if (!made) return nullptr;
    if (made->bits_per_pixel != 8 * layout.bytesPerPixel ||
        !attachSegment(display, segment,
                       static_cast<std::size_t>(made->bytes_per_line) * imageHeight,
                       serverWrites)) {
        XDestroyImage(made);
        return nullptr;
    }
    made->data = segment.shmaddr;
    return made;
}

Scaling scalingFromEnvironment() {
    const char* choice = std::getenv("MAREVO_PRESENT");
    if (!choice) return Scaling::suited;
    if (std::string(choice) == "server") return Scaling::byServer;
    if (std::string(choice) == "surface") return Scaling::here;
    return Scaling::suited;
}

std::unique_ptr<ServerScaledWindow> ServerScaledWindow::attach(SDL_Window* window,
                                                               Scaling scaling) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return attach(info.info.x11.display, info.info.x11.window, scaling);
}

std::unique_ptr<ServerScaledWindow> ServerScaledWindow::attach(Display* display, Window window,
                                                               Scaling scaling) {
    if (!XShmQueryExtension(display)) return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
    std::string why;
    const std::optional<PixelLayout> layout =
        layoutOfVisual(display, attributes.visual, attributes.depth, why);
    if (!layout) return nullptr;
    auto state = std::make_unique<State>();
    state->visual = attributes.visual;
    state->depth = attributes.depth;
    state->layout = *layout;
    state->indexed = layout->kind == PixelLayout::Kind::indexed;
    // DRI3 comes with a graphics card's acceleration of the server's drawing.
    state->scaleHere = state->indexed || scaling == Scaling::here ||
                       (scaling == Scaling::suited && !hasExtension(display, "DRI3"));
    if (!state->scaleHere) {
        int event = 0;
        int error = 0;
        if (!XRenderQueryExtension(display, &event, &error)) return nullptr;
        state->format = XRenderFindVisualFormat(display, attributes.visual);
        if (!state->format) return nullptr;
        int major = 0;
        int minor = 0;
        Bool pixmaps = False;
        state->pixmapsShared = XShmQueryVersion(display, &major, &minor, &pixmaps) && pixmaps &&
                               XShmPixmapFormat(display) == ZPixmap;
    }
    state->display = display;
    state->window = window;
    if (state->indexed) {
        // All 256 entries ours; shown at once, as a full-screen 8-bit mode's
        // palette is (a window manager would install it when the window
        // takes the focus; without one nobody else would).
        state->colormap = XCreateColormap(display, window, attributes.visual, AllocAll);
        XSetWindowColormap(display, window, state->colormap);
        XInstallColormap(display, state->colormap);
    }
    if (!state->scaleHere)
        state->destination = XRenderCreatePicture(display, window, state->format, 0, nullptr);
    state->gc = XCreateGC(display, window, 0, nullptr);
    auto presenter = std::unique_ptr<ServerScaledWindow>(new ServerScaledWindow(std::move(state)));
    presenter->usePalette(nullptr);
    return presenter;
}

ServerScaledWindow::ServerScaledWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
ServerScaledWindow::~ServerScaledWindow() = default;

bool ServerScaledWindow::drawsWith(unsigned long resource) const {
    // All made against the window: when it goes, requests on them fail too.
    const State& s = *state_;
    return resource != 0 &&
           (resource == s.window || resource == s.destination || resource == s.pixmap ||
            resource == s.source || (s.gc && resource == XGContextFromGC(s.gc)));
}

void ServerScaledWindow::usePalette(const PALETTEENTRY* palette) {
    State& s = *state_;
    const PALETTEENTRY black{};
    if (!s.indexed) {
        for (std::size_t i = 0; i < s.colours.size(); ++i) {
            const PALETTEENTRY& entry = palette ? palette[i] : black;
            s.colours[i] = packColour(s.layout, entry.peRed, entry.peGreen, entry.peBlue);
        }
        return;
    }
    std::array<XColor, 256> entries{};
    int darkness = 3 * 255 + 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PALETTEENTRY& entry = palette ? palette[i] : black;
        s.colours[i] = static_cast<std::uint32_t>(i);
        entries[i].pixel = i;
        entries[i].red = static_cast<unsigned short>(entry.peRed * 257);
        entries[i].green = static_cast<unsigned short>(entry.peGreen * 257);
        entries[i].blue = static_cast<unsigned short>(entry.peBlue * 257);
        entries[i].flags = DoRed | DoGreen | DoBlue;
        const int sum = entry.peRed + entry.peGreen + entry.peBlue;
        if (sum < darkness) {
            darkness = sum;
            s.darkest = static_cast<std::uint8_t>(i);
        }
    }
    XStoreColors(s.display, s.colormap, entries.data(), static_cast<int>(entries.size()));
}

bool ServerScaledWindow::draw(std::uint8_t* remembered, long pitch, int width, int height,
                              Area changed, Area shown, bool whole, const std::uint8_t* fresh,
                              long freshPitch) {
    State& s = *state_;
    Display* display = s.display;
    if (width <= 0 || height <= 0) {  // nothing to show yet: a black window
        if (s.scaleHere) {
            XSetForeground(display, s.gc, s.indexed ? s.darkest : 0);
            XFillRectangle(display, s.window, s.gc, 0, 0, 0x7FFF, 0x7FFF);
        } else {
            const XRenderColor black{0, 0, 0, 0xFFFF};
            XRenderFillRectangle(display, PictOpSrc, s.destination, &black, 0, 0, 0x7FFF, 0x7FFF);
        }
        XFlush(display);
        return true;
    }
    if (width != s.width || height != s.height || (!s.scaleHere && !s.image)) {
        // An image and a pixmap of the frame's size (scaling here, the
        // image has the window's size: made below).
        s.dropPicture();
        s.dropImage();
        if (!s.scaleHere) {
            // The server reads the frame straight from the segment where
            // it offers pixmaps in it, with no copy into a pixmap of its own
            // (such a pixmap is the server's to write too).
            s.sharedPixmap = s.pixmapsShared;
            s.image = s.sharedImage(width, height, s.sharedPixmap);
            if (!s.image) return false;
            s.pixmap =
                s.sharedPixmap
                    ? XShmCreatePixmap(display, s.window, s.segment.shmaddr, &s.segment,
                                       static_cast<unsigned>(width), static_cast<unsigned>(height),
                                       static_cast<unsigned>(s.depth))
                    : XCreatePixmap(display, s.window, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), static_cast<unsigned>(s.depth));
            s.source = XRenderCreatePicture(display, s.pixmap, s.format, 0, nullptr);
            XRenderSetPictureFilter(display, s.source, FilterNearest, nullptr, 0);
            // Never-written pixels are black, as on a freshly set mode.
            const XRenderColor black{0, 0, 0, 0xFFFF};
            XRenderFillRectangle(display, PictOpSrc, s.source, &black, 0, 0,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        }
        s.width = width;
        s.height = height;
        s.windowWidth = s.windowHeight = 0;  // the mapping follows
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
        if (s.scaleHere) {
            s.dropImage();
            s.image = s.sharedImage(s.windowWidth, s.windowHeight);
        } else {
            // Window pixel (x, y) of the target shows frame pixel
            // (x * width / target width, y * height / target height).
            XTransform transform{};
            transform.matrix[0][0] = XDoubleToFixed(static_cast<double>(width) / s.target.width);
            transform.matrix[1][1] = XDoubleToFixed(static_cast<double>(height) / s.target.height);
            transform.matrix[2][2] = XDoubleToFixed(1.0);
            XRenderSetPictureTransform(display, s.source, &transform);
        }
    }
    if (!s.image) return false;
    const Area area = whole ? shown : changed;
    const int left = std::clamp(area.x, 0, width);
    const int top = std::clamp(area.y, 0, height);
    const int right = std::clamp(area.x + area.width, left, width);
    const int bottom = std::clamp(area.y + area.height, top, height);
    const Area clipped{left, top, right - left, bottom - top};
    if (s.scaleHere) {
        // Scaled here into the window's image, converted on the way.
        if (whole)  // black is pixel 0 in a packed layout
            std::memset(s.image->data, s.indexed ? s.darkest : 0,
                        static_cast<std::size_t>(s.image->bytes_per_line) * s.windowHeight);
        auto scale = [&](Area frameArea) {
            const int rowBytes = s.image->bytes_per_line;
            switch (s.layout.bytesPerPixel) {
                case 1:
                    s.mapping.draw(remembered, pitch, frameArea, s.colours,
                                   reinterpret_cast<std::uint8_t*>(s.image->data), rowBytes);
                    break;
                case 2:
                    s.mapping.draw(remembered, pitch, frameArea, s.colours,
                                   reinterpret_cast<std::uint16_t*>(s.image->data), rowBytes);
                    break;
                default:
                    s.mapping.draw(remembered, pitch, frameArea, s.colours,
                                   reinterpret_cast<std::uint32_t*>(s.image->data), rowBytes);
            }
        };
        auto put = [&](Area windowArea) {
            if (windowArea.empty()) return;
            XShmPutImage(display, s.window, s.gc, s.image, windowArea.x, windowArea.y, windowArea.x,
                         windowArea.y, static_cast<unsigned>(windowArea.width),
                         static_cast<unsigned>(windowArea.height), False);
        };
        if (fresh && !whole) {
            // Only the parts whose indices changed, band by band.
            for (int bandTop = top; bandTop < bottom; bandTop += scaledBandRows) {
                const int bandBottom = std::min(bandTop + scaledBandRows, bottom);
                s.changedColumns.start(left, right);
                for (int y = bandTop; y < bandBottom; ++y)
                    s.changedColumns.keepRow(fresh + y * freshPitch, remembered + y * pitch);
                for (const Span& span : s.changedColumns.spans(scaledSpanGap)) {
                    const Area part{span.left, bandTop, span.right - span.left,
                                    bandBottom - bandTop};
                    scale(part);
                    put(s.mapping.windowAreaOf(part));
                }
            }
        } else {
            if (!clipped.empty()) scale(clipped);
            put(whole ? Area{0, 0, s.windowWidth, s.windowHeight}
                      : s.mapping.windowAreaOf(clipped));
        }
    } else {
        if (whole) {
            const XRenderColor black{0, 0, 0, 0xFFFF};
            XRenderFillRectangle(display, PictOpSrc, s.destination, &black, 0, 0,
                                 static_cast<unsigned>(s.windowWidth),
                                 static_cast<unsigned>(s.windowHeight));
        }
        // The area's colours into the shared image (onto the pixmap, unless
        // the pixmap is that image), then scaled onto the window: only the
        // window pixels whose nearest frame pixels lie in a changed band.
        auto show = [&](Area band) {
            if (!s.sharedPixmap)
                XShmPutImage(display, s.pixmap, s.gc, s.image, band.x, band.y, band.x, band.y,
                             static_cast<unsigned>(band.width), static_cast<unsigned>(band.height),
                             False);
            const Area windowArea = s.mapping.windowAreaOf(band);
            if (windowArea.empty()) return;
            XRenderComposite(display, PictOpSrc, s.source, None, s.destination,
                             windowArea.x - s.target.x, windowArea.y - s.target.y, 0, 0,
                             windowArea.x, windowArea.y, static_cast<unsigned>(windowArea.width),
                             static_cast<unsigned>(windowArea.height));
        };
        const std::uint8_t* changedIndices = fresh && !whole ? fresh : nullptr;
        switch (s.layout.bytesPerPixel) {
            case 1:
                convertArea<std::uint8_t>(s.image, remembered, pitch, changedIndices, freshPitch,
                                          left, top, right, bottom, s.colours, show);
                break;
            case 2:
                convertArea<std::uint16_t>(s.image, remembered, pitch, changedIndices, freshPitch,
                                           left, top, right, bottom, s.colours, show);
                break;
            default:
                convertArea<std::uint32_t>(s.image, remembered, pitch, changedIndices, freshPitch,
                                           left, top, right, bottom, s.colours, show);
        }
    }
    // The server has read the image before the next frame writes it.
    XSync(display, False);
    return true;
}

}  // namespace platform::x11
