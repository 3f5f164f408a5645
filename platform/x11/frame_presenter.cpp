#include "platform/x11/frame_presenter.h"

#include "platform/x11/presenter_state.h"
#include "platform/x11/visual_layout.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace platform::x11 {
namespace {

using pixels::Area;

bool hasExtension(Display* display, const char* name) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    return XQueryExtension(display, name, &opcode, &event, &error);
}

}  // namespace

// Everything that can refuse is checked before the first X resource is made, so a null return
// leaves nothing behind on the server. An indexed visual is scaled here whatever `scaling` asks
// for, and so gets by without Render.
std::unique_ptr<FramePresenter> FramePresenter::attach(Display* display, Window window,
                                                       Scaling scaling) {
    if (!XShmQueryExtension(display)) return nullptr;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
    std::string why;
    const std::optional<pixels::PixelLayout> layout =
        layoutOfVisual(display, attributes.visual, attributes.depth, why);
    if (!layout) return nullptr;
    auto state = std::make_unique<State>();
    state->visual = attributes.visual;
    state->depth = attributes.depth;
    state->layout = *layout;
    state->indexed = layout->kind == pixels::PixelLayout::Kind::indexed;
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
        state->pixmapsShared = scaling != Scaling::byServerFromOwnPixmap &&
                               XShmQueryVersion(display, &major, &minor, &pixmaps) && pixmaps &&
                               XShmPixmapFormat(display) == ZPixmap;
    }
    // Set only after the last refusal: State's destructor returns at once while display is null,
    // so the early returns above make no X calls to free things.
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
    // Has to follow XCreateGC, as the puts keep this GC for all their drawing.
    state->puts.start(display, state->gc);
    auto presenter = std::unique_ptr<FramePresenter>(new FramePresenter(std::move(state)));
    // Gives the colour table, and the colormap if there is one, a defined start, so that a draw
    // before the caller's first palette shows black.
    presenter->usePalette(nullptr);
    return presenter;
}

// Constructor and destructor are defined here, where State is complete: the header only declares
// it, and unique_ptr needs the whole type to delete it.
FramePresenter::FramePresenter(std::unique_ptr<State> state) : state_(std::move(state)) {}
FramePresenter::~FramePresenter() = default;

bool FramePresenter::drawsWith(unsigned long resource) const {
    // All made against the window: when it goes, requests on them fail too.
    const State& s = *state_;
    // Resources not made are held as 0, so without the first test a resource of 0 would match
    // them.
    return resource != 0 && (resource == s.window || resource == s.destination ||
                             resource == s.pixmap || resource == s.source || resource == s.fence ||
                             (s.gc && resource == XGContextFromGC(s.gc)));
}

bool FramePresenter::awaitingServer() const { return state_->puts.awaiting(); }

void FramePresenter::usePalette(const pixels::PaletteEntry* palette) {
    State& s = *state_;
    if (!s.indexed) {
        s.colours = pixels::packPalette(s.layout, palette);
        return;
    }
    const pixels::PaletteEntry black{};
    std::array<XColor, 256> entries{};
    // One more than the brightest sum, 765, so entry 0 is always taken first and `darkest` is set
    // for any palette. Among equally dark entries the lowest index stays; with no palette that is
    // 0.
    int darkness = 3 * 255 + 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const pixels::PaletteEntry& entry = palette ? palette[i] : black;
        // The pixel value is the index itself, since the colormap does the colouring.
        s.colours[i] = static_cast<std::uint32_t>(i);
        entries[i].pixel = i;
        // X takes 16-bit intensities: times 257 spreads 8 bits over the full range, 0 to 0, 128 to
        // 32896 and 255 to 65535.
        entries[i].red = static_cast<unsigned short>(entry.red * 257);
        entries[i].green = static_cast<unsigned short>(entry.green * 257);
        entries[i].blue = static_cast<unsigned short>(entry.blue * 257);
        entries[i].flags = DoRed | DoGreen | DoBlue;
        const int sum = entry.red + entry.green + entry.blue;
        if (sum < darkness) {
            darkness = sum;
            s.darkest = static_cast<std::uint8_t>(i);
        }
    }
    XStoreColors(s.display, s.colormap, entries.data(), static_cast<int>(entries.size()));
}

bool FramePresenter::draw(std::uint8_t* remembered, long pitch, int width, int height, Area changed,
                          Area shown, bool whole, const std::uint8_t* fresh, long freshPitch) {
    State& s = *state_;
    Display* display = s.display;
    // Fresh indices are remembered whatever is drawn of them: the caller
    // keeps its frame in `remembered`. Where they are not drawn band by band
    // (drawn whole, or not at all) they are remembered here first.
    auto rememberFresh = [&] {
        if (!fresh) return;
        const Area area = pixels::clip(changed.x, changed.y, changed.x + changed.width,
                                       changed.y + changed.height, width, height);
        for (int y = area.y; y < area.y + area.height; ++y)
            std::memcpy(remembered + y * pitch + area.x, fresh + y * freshPitch + area.x,
                        static_cast<std::size_t>(area.width));
        // Cleared so that the drawing takes everything from `remembered`, and so that a second
        // call copies nothing.
        fresh = nullptr;
    };
    s.puts.await();                   // the last frame's image read before this one writes it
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
        whole = true;
        rememberFresh();
        // The new size is stored only after this succeeds, so a draw that fails at a new size
        // comes back here and tries again next time.
        if (!s.scaleHere && !makeFrameImage(s, width, height)) return false;
        s.width = width;
        s.height = height;
        // No window is 0 wide, so the comparison below is sure to differ and the target and
        // mapping are worked out again for the new frame size.
        s.windowWidth = s.windowHeight = 0;  // the mapping follows
    }
    if (whole) rememberFresh();
    XWindowAttributes attributes;
    // The window's size is asked for only on whole draws, as the question costs a round trip to
    // the server. A resize is therefore not noticed until the next draw with `whole` set.
    if (whole && XGetWindowAttributes(display, s.window, &attributes) &&
        (attributes.width != s.windowWidth || attributes.height != s.windowHeight)) {
        s.windowWidth = attributes.width;
        s.windowHeight = attributes.height;
        s.target = pixels::fitFrame(width, height, s.windowWidth, s.windowHeight);
        if (s.target.empty()) return false;
        s.mapping.configure(width, height, s.target);
        if (s.scaleHere)
            makeWindowImage(s);
        else
            scaleOnServer(s, width, height);
    }
    // Reached when scaling here and no window image could be made. The new indices are still kept,
    // so the caller's frame stays current for a later draw.
    if (!s.image) {
        rememberFresh();
        return false;
    }
    const Area area = whole ? shown : changed;
    // The scaling ways index rows and columns straight from this area, so it must lie inside the
    // frame.
    const Area clipped =
        pixels::clip(area.x, area.y, area.x + area.width, area.y + area.height, width, height);
    const FrameIndices indices{remembered, pitch, fresh, freshPitch};
    if (s.scaleHere)
        drawScaledHere(s, indices, clipped, whole);
    else
        drawScaledByServer(s, indices, clipped, whole);
    // The packed parts may start over at the segment's beginning, although the server may still be
    // reading it, because the next draw waits for these puts before it writes.
    s.puts.finish();
    s.packedBytes = 0;
    return true;
}

}  // namespace platform::x11
