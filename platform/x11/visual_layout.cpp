/*
 * Decides whether a visual can show the frame and describes its pixels as packed colour fields or
 * as palette indices. The layout of a window is that of its visual and depth, and the choice of a
 * visual for new windows runs the same test on each candidate, so a chosen visual is one that
 * layoutOfVisual accepted. The visual's class and the server's image format at the depth both
 * count, since depth alone does not give the size of a pixel in memory.
 */
#include "platform/x11/visual_layout.h"

#include <X11/Xutil.h>

namespace platform::x11 {
namespace {

// Bits per pixel of the server's images at the depth, 0 when it has none.
int bitsPerPixelAt(Display* display, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
    if (formats) XFree(formats);
    return bits;
}

const char* className(int visualClass) {
    switch (visualClass) {
        case StaticGray:
            return "StaticGray";
        case GrayScale:
            return "GrayScale";
        case StaticColor:
            return "StaticColor";
        case PseudoColor:
            return "PseudoColor";
        case TrueColor:
            return "TrueColor";
        case DirectColor:
            return "DirectColor";
        default:
            return "unknown";
    }
}

// Runs the full layout test and drops the reason, as a rejected candidate is simply passed over.
bool servable(Display* display, const XVisualInfo& info) {
    std::string why;
    return layoutOfVisual(display, info.visual, info.depth, why).has_value();
}

}  // namespace

std::optional<PixelLayout> layoutOfVisual(Display* display, const Visual* visual, int depth,
                                          std::string& why) {
    XVisualInfo pattern{};
    // The id alone finds the record, which holds the class, masks and colormap size.
    pattern.visualid = XVisualIDFromVisual(const_cast<Visual*>(visual));
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &pattern, &count);
    if (!found) {
        why = "its visual is unknown";
        return std::nullopt;
    }
    // Copied out before the list is freed, as the fields are still needed below.
    const XVisualInfo info = found[0];
    XFree(found);
    const int bits = bitsPerPixelAt(display, depth);
    const std::string described =
        std::string(className(info.c_class)) + " visual of depth " + std::to_string(depth);
    PixelLayout layout;
    layout.bytesPerPixel = bits / 8;
    // Depth and pixel size differ: depth 24 commonly has 32 bits per pixel and passes with 4
    // bytes, while packed 24-bit pixels are refused. A depth without a format gives 0 bits and
    // fails here and below.
    if (info.c_class == TrueColor && (bits == 8 || bits == 16 || bits == 32)) {
        layout.kind = PixelLayout::Kind::packed;
        layout.redMask = static_cast<std::uint32_t>(info.red_mask);
        layout.greenMask = static_cast<std::uint32_t>(info.green_mask);
        layout.blueMask = static_cast<std::uint32_t>(info.blue_mask);
        return layout;
    }
    // An index is one whole byte, so the colormap must have an entry for each of the 256 values.
    if (info.c_class == PseudoColor && depth == 8 && bits == 8 && info.colormap_size >= 256) {
        layout.kind = PixelLayout::Kind::indexed;
        return layout;
    }
    why = "its " + described + " (" + std::to_string(bits) +
          " bits per pixel) cannot show the frame's colours";
    return std::nullopt;
}

std::optional<PixelLayout> layoutOfWindow(Display* display, Window window, std::string& why) {
    XWindowAttributes attributes;
    // A bad window also raises an X error, so this branch is reached only if the installed error
    // handler returns.
    if (!XGetWindowAttributes(display, window, &attributes)) {
        why = "its window is gone";
        return std::nullopt;
    }
    return layoutOfVisual(display, attributes.visual, attributes.depth, why);
}

unsigned long bestWindowVisual() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    const int screen = DefaultScreen(display);
    XVisualInfo pattern{};
    pattern.screen = screen;
    int count = 0;
    XVisualInfo* visuals = XGetVisualInfo(display, VisualScreenMask, &pattern, &count);
    const VisualID defaultId = XVisualIDFromVisual(DefaultVisual(display, screen));
    const XVisualInfo* chosen = nullptr;
    for (int i = 0; i < count && !chosen; ++i)
        if (visuals[i].visualid == defaultId && servable(display, visuals[i])) chosen = &visuals[i];
    for (int i = 0; i < count && !chosen; ++i)
        if (visuals[i].c_class == PseudoColor && servable(display, visuals[i]))
            chosen = &visuals[i];
    // Depth 32 is a visual with an alpha channel, for translucent windows.
    const XVisualInfo* deepest = nullptr;
    // Only a greater depth replaces the candidate, so the first of equals stays: depths 16, 24, 24
    // and 32 give the first 24.
    for (int i = 0; i < count && !chosen; ++i)
        if (visuals[i].c_class == TrueColor && visuals[i].depth <= 30 &&
            servable(display, visuals[i]) && (!deepest || visuals[i].depth > deepest->depth))
            deepest = &visuals[i];
    if (!chosen) chosen = deepest;
    // The id is read before XFree, because chosen points into the list.
    const unsigned long id = chosen ? static_cast<unsigned long>(chosen->visualid) : 0;
    if (visuals) XFree(visuals);
    XCloseDisplay(display);
    return id;
}

}  // namespace platform::x11
