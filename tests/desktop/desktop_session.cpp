/*
 * Runs a private X server and child programs for the tests, and reads back what that server shows.
 * An XvfbScreen owns the server and its connection; WindowWatch and the free functions that take a
 * screen borrow both, so they need one whose running() is true and that has not been ended. Child
 * hands a display name to a program through its environment and keeps its exit code and stderr.
 * readScreen returns pixels together with the width of each component, and paletteAsShown needs
 * those widths to put the expected colours in the same form.
 */
#include "tests/desktop/desktop_session.h"

#include "tests/support/image_palette.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace desktop_test {

// Folders are tried in the order of PATH and the first executable match wins. With PATH unset the
// stream is empty, so the loop never runs and the result is empty.
std::string findTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

XvfbScreen::XvfbScreen(int width, int height, int depth, const std::vector<std::string>& options) {
    const std::string xvfb = findTool("Xvfb");
    // Leaving without a throw keeps the object usable: the tests ask running() and skip where
    // there is no Xvfb.
    if (xvfb.empty()) return;
    // -noreset keeps the pointer where the tests put it when a tool
    // disconnects.
    std::vector<std::string> arguments{"-noreset"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    try {
        startVirtualScreen(screen_, width, height, xvfb, "", arguments, depth);
    } catch (const std::runtime_error&) {
        // A start that failed part way may have left something here, and running() judges by this
        // pointer alone.
        screen_.connection = nullptr;
    }
}

XvfbScreen::~XvfbScreen() { stopVirtualScreen(screen_); }

// The destructor stops the same screen_ again later, so stopVirtualScreen has to accept one that
// is already stopped.
void XvfbScreen::end() { stopVirtualScreen(screen_); }

Child::Child(const std::vector<std::string>& command, const std::string& display,
             const std::vector<std::string>& extraEnvironment) {
    char pattern[] = "/tmp/marevo-e2e-stderr-XXXXXX";
    // mkstemp creates the file and fills in the X's, which reserves a name no other Child has.
    // Only the name is needed from here on, so the descriptor is closed at once.
    const int file = mkstemp(pattern);
    if (file >= 0) close(file);
    errorFile_ = pattern;
    ProcessSetup setup;
    setup.unset = {"WAYLAND_DISPLAY"};
    for (const std::string& entry : extraEnvironment)
        (entry.find('=') == std::string::npos ? setup.unset : setup.environment).push_back(entry);
    setup.errorFile = errorFile_;
    if (display.empty()) {
        // Unset explicitly, so that a DISPLAY from the environment of the test run does not lead
        // the child to another screen.
        setup.unset.push_back("DISPLAY");
    } else {
        setup.environment.push_back("DISPLAY=" + display);
    }
    process_ = startProcess(command, setup);
}

Child::~Child() {
    // A stored exit code means the child was already collected, and its pid may by now belong to
    // another process, so only a child without one is stopped.
    if (!exitCode_) stopProcess(process_, milliseconds(2000));
    std::remove(errorFile_.c_str());
}

std::optional<int> Child::waitForExit(milliseconds limit) {
    // A child can be collected only once, so the first exit code is kept and answers later calls.
    // The leading :: picks the support function; without it the name would find this member.
    if (!exitCode_) exitCode_ = ::waitForExit(process_, limit);
    return exitCode_;
}

// A zero limit makes this a poll. It may collect the child, in which case the exit code is stored
// for later calls to waitForExit.
bool Child::running() { return !waitForExit(milliseconds(0)); }

std::string Child::errorOutput() const {
    std::ifstream in(errorFile_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int runTool(const std::vector<std::string>& command, const std::string& display) {
    Child tool(command, display);
    // A tool still running after the limit gives -1, and the destructor of Child then stops it.
    return tool.waitForExit(milliseconds(10000)).value_or(-1);
}

WindowWatch::WindowWatch(XvfbScreen& screen) : screen_(screen.screen()) {
    // Events already waiting are counted first, so windows from before the watch fall into the
    // baseline. With 3 created by now and 5 later, windowsCreated gives 2.
    collectWindowEvents(screen_);
    createdBefore_ = screen_.createdWindows;
}

bool WindowWatch::waitForMappedWindow(milliseconds limit) {
    return ::waitForMappedWindow(screen_, limit);
}

int WindowWatch::windowsCreated() {
    collectWindowEvents(screen_);
    return screen_.createdWindows - createdBefore_;
}

void destroyWindow(XvfbScreen& screen, unsigned long window) {
    Display* display = static_cast<Display*>(screen.screen().connection);
    XDestroyWindow(display, window);
    // XSync waits until the server has handled the request, so the window is gone when the caller
    // goes on.
    XSync(display, False);
}

void flickerWindowsOver(XvfbScreen& screen, milliseconds time) {
    Display* display = static_cast<Display*>(screen.screen().connection);
    const Window root = DefaultRootWindow(display);
    const int half = DisplayWidth(display, DefaultScreen(display)) / 2;
    const int height = DisplayHeight(display, DefaultScreen(display));
    XSetWindowAttributes attributes{};
    // Keeps a window manager from placing or framing the windows, so they appear exactly where
    // they are put.
    attributes.override_redirect = True;
    Window previous = None;
    const auto end = std::chrono::steady_clock::now() + time;
    for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
        // Even rounds cover the left half and odd rounds the right: on a screen 1024 wide, x is 0,
        // 512, 0 and so on.
        const Window window =
            XCreateWindow(display, root, (n % 2) * half, 0, half, height, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow(display, window);
        if (previous != None) XDestroyWindow(display, previous);
        XSetInputFocus(display, None, RevertToNone, CurrentTime);
        // Without this the requests could sit in Xlib's buffer during the sleep, and the window's
        // lifetime would not be the one chosen below.
        XSync(display, False);
        previous = window;
        usleep(static_cast<useconds_t>(n % 7) * 150);  // lifetimes of 0 to ~1 ms
    }
    if (previous != None) XDestroyWindow(display, previous);
    XSync(display, False);
}

bool waitForFocus(XvfbScreen& screen, unsigned long window, milliseconds limit) {
    Display* display = static_cast<Display*>(screen.screen().connection);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        Window focus = None;
        int revertTo = 0;
        XGetInputFocus(display, &focus, &revertTo);
        // Checked before the deadline, so even a limit of zero gets one look at the focus.
        if (focus == window) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(10000);
    }
}

unsigned long visualOfClass(XvfbScreen& screen, const std::string& visualClass) {
    const std::map<std::string, int> classes{
        {"StaticGray", StaticGray},   {"GrayScale", GrayScale}, {"StaticColor", StaticColor},
        {"PseudoColor", PseudoColor}, {"TrueColor", TrueColor}, {"DirectColor", DirectColor}};
    if (!classes.count(visualClass)) return 0;
    XVisualInfo pattern{};
    pattern.c_class = classes.at(visualClass);
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(static_cast<Display*>(screen.screen().connection),
                                        VisualClassMask, &pattern, &count);
    // The id is copied out before the list is freed. When several visuals share the class, the
    // first one listed is taken.
    const unsigned long id = count > 0 ? found[0].visualid : 0;
    if (found) XFree(found);
    return id;
}

std::optional<ScreenColours> readScreen(XvfbScreen& screen) {
    Display* connection = static_cast<Display*>(screen.screen().connection);
    const Window root = DefaultRootWindow(connection);
    XWindowAttributes attributes;
    XGetWindowAttributes(connection, root, &attributes);
    XImage* image = XGetImage(connection, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    ScreenColours shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
    const Visual* visual = attributes.visual;
    if (visual->c_class == TrueColor) {
        const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
        // The number of set bits in a mask is the width of its field: masks 0xF800, 0x07E0 and
        // 0x001F give 5, 6 and 5.
        for (int k = 0; k < 3; ++k) shot.bits[k] = std::popcount(masks[k]);
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                std::uint32_t colour = 0;
                // Each round moves the earlier components up ten bits, so red ends at bit 20 and
                // green at bit 10. With the 16-bit masks above, pixel 0xFFFF becomes 31 << 20 | 63
                // << 10 | 31.
                for (unsigned long mask : masks)
                    colour = (colour << 10) |
                             static_cast<std::uint32_t>((pixel & mask) >> std::countr_zero(mask));
                shot.pixels[static_cast<std::size_t>(y) * shot.width + x] = colour;
            }
    } else {
        // What the screen shows is the installed colormap's colours.
        int count = 0;
        Colormap* installed = XListInstalledColormaps(connection, root, &count);
        const Colormap colormap = count > 0 ? installed[0] : attributes.colormap;
        if (installed) XFree(installed);
        std::map<unsigned long, std::uint32_t> colours;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                // XQueryColor is a round trip to the server, so each pixel value is asked for once
                // and then remembered; at depth 8 that is at most 256 queries.
                auto found = colours.find(pixel);
                if (found == colours.end()) {
                    XColor colour{};
                    colour.pixel = pixel;
                    XQueryColor(connection, colormap, &colour);
                    // XColor components have 16 bits; the upper byte is kept, which matches the
                    // default of 8 in bits.
                    found = colours
                                .emplace(pixel, (std::uint32_t{colour.red} >> 8) << 20 |
                                                    (std::uint32_t{colour.green} >> 8) << 10 |
                                                    (std::uint32_t{colour.blue} >> 8))
                                .first;
                }
                shot.pixels[static_cast<std::size_t>(y) * shot.width + x] = found->second;
            }
    }
    XDestroyImage(image);
    return shot;
}

namespace {

// A component as a field `bits` wide: its top bits, or its bits repeated
// from the top where the field is wider (255 stays full).
std::uint32_t reduced(std::uint32_t component, int bits) {
    // For example, 255 in 5 bits is 255 >> 3 = 31, and in 10 bits 1020 | 3 = 1023, full in both
    // cases.
    if (bits <= 8) return component >> (8 - bits);
    return (component << (bits - 8)) | (component >> (16 - bits));
}

}  // namespace

std::set<std::uint32_t> paletteAsShown(const std::string& imageFile, const ScreenColours& shot) {
    std::set<std::uint32_t> palette;
    // Red is shifted down without a mask, so the colours must be 0xRRGGBB with nothing above.
    // Colours that become equal at the lower precision merge in the set: reds 8 and 15 are both 1
    // in 5 bits.
    for (std::uint32_t colour : convertedPaletteColours(imageFile))
        palette.insert(reduced(colour >> 16, shot.bits[0]) << 20 |
                       reduced((colour >> 8) & 0xFF, shot.bits[1]) << 10 |
                       reduced(colour & 0xFF, shot.bits[2]));
    return palette;
}

std::optional<RgbImage> takeScreenshot(XvfbScreen& screen, const std::string& file) {
    RgbImage image = captureScreen(screen.screen());
    // An empty capture counts as a failure, and no file is written for it.
    if (image.pixels.empty()) return std::nullopt;
    writePng(image, file);
    return image;
}

std::set<std::uint32_t> convertedPaletteColours(const std::string& imageFile) {
    const auto palette = convertedPalette(imageFile);
    return {palette.begin(), palette.end()};
}

}  // namespace desktop_test
