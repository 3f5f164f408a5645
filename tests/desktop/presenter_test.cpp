// The X presenter shown frame after frame, each time handed only the new
// indices: the window must end up as it is with the last frame drawn
// whole, whoever scales and at every pixel size. A part it failed to hand
// over would stay on the screen as a stale patch. And the window presented
// through it keeps every frame as presented, whatever becomes of it.
// GoogleTest before Xlib, whose None macro would break its own None.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "platform/x11/frame_presenter.h"
#include "platform/x11/presented_window.h"
#include "tests/desktop/desktop_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace platform::x11 {

void PrintTo(PresentedWindow::Drawn drawn, std::ostream* out) {
    *out << (drawn == PresentedWindow::Drawn::yes  ? "yes"
             : drawn == PresentedWindow::Drawn::no ? "no"
                                                   : "refused");
}

}  // namespace platform::x11

namespace {

using desktop_test::XvfbScreen;
using platform::x11::FramePresenter;
using platform::x11::Scaling;

constexpr int frameWidth = 640;
constexpr int frameHeight = 480;

struct PresenterCase {
    const char* name;
    Scaling scaling;
    int depth;
    int width, height;  // of the window
};

void PrintTo(const PresenterCase& c, std::ostream* out) { *out << c.name; }

class PresenterFrames : public testing::TestWithParam<PresenterCase> {};

// The window's pixels, row after row.
std::vector<unsigned long> windowPixels(Display* display, Window window, int width, int height) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

TEST_P(PresenterFrames, ShownPartByPartTheyAddUpToTheLastFrameShownWhole) {
    const PresenterCase c = GetParam();
    XvfbScreen screen(c.width, c.height, c.depth);
    if (!screen.running()) GTEST_SKIP() << "no Xvfb";
    Display* display = XOpenDisplay(screen.display().c_str());
    ASSERT_NE(display, nullptr);
    const Window root = DefaultRootWindow(display);
    auto makeWindow = [&] {
        const Window window =
            XCreateSimpleWindow(display, root, 0, 0, static_cast<unsigned>(c.width),
                                static_cast<unsigned>(c.height), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    };
    const Window stepped = makeWindow();
    std::array<platform::pixels::PaletteEntry, 256> palette{};
    for (int i = 0; i < 256; ++i)
        palette[static_cast<std::size_t>(i)] = platform::pixels::PaletteEntry{
            static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>(i * 7), 0};
    auto presenter = FramePresenter::attach(display, stepped, c.scaling);
    ASSERT_TRUE(presenter);
    presenter->usePalette(palette.data());

    // A first frame drawn whole, then frames that each change a scattering
    // of single pixels, a few short runs and a block that moves.
    std::mt19937 random(7);
    std::vector<std::uint8_t> frame(frameWidth * frameHeight);
    for (std::uint8_t& index : frame) index = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> remembered = frame;
    const platform::pixels::Area all{0, 0, frameWidth, frameHeight};
    ASSERT_TRUE(
        presenter->draw(remembered.data(), frameWidth, frameWidth, frameHeight, all, all, true));
    for (int step = 0; step < 6; ++step) {
        for (int k = 0; k < 200; ++k)
            frame[random() % frame.size()] = static_cast<std::uint8_t>(random());
        for (int k = 0; k < 10; ++k) {
            const std::size_t at = random() % (frame.size() - 40);
            std::memset(frame.data() + at, static_cast<int>(random() & 0xFF), 1 + random() % 40);
        }
        for (int y = 0; y < 50; ++y)
            std::memset(frame.data() + (100 + 20 * step + y) * frameWidth + 30 * step, 255 - step,
                        90);
        frame[0] ^= 1;                 // the first pixel
        frame[frame.size() - 1] ^= 1;  // the last
        if (step == 3)  // a comb: more parts than a window's worth of packed pixels, when tiny
            for (int y = 0; y < frameHeight; ++y)
                for (int x = step; x < frameWidth; x += 48) frame[y * frameWidth + x] ^= 0x55;
        ASSERT_TRUE(presenter->draw(remembered.data(), frameWidth, frameWidth, frameHeight, all,
                                    all, false, frame.data(), frameWidth));
        if (step % 2 == 1) {
            // A host's event pump may take every event, the presenter's too:
            // the next frame must neither stall nor write what is being read.
            XSync(display, False);
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
            }
        }
    }
    ASSERT_EQ(remembered, frame) << "what it remembers is the last frame";
    // Read before the second window covers it (nothing keeps covered pixels).
    const std::vector<unsigned long> shown = windowPixels(display, stepped, c.width, c.height);

    const Window whole = makeWindow();
    auto oracle = FramePresenter::attach(display, whole, c.scaling);
    ASSERT_TRUE(oracle);
    oracle->usePalette(palette.data());
    std::vector<std::uint8_t> last = frame;
    ASSERT_TRUE(oracle->draw(last.data(), frameWidth, frameWidth, frameHeight, all, all, true));

    const std::vector<unsigned long> expected = windowPixels(display, whole, c.width, c.height);
    ASSERT_EQ(shown.size(), expected.size());
    int differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected[i];
    EXPECT_EQ(differing, 0) << "window pixels differing from the whole frame's";
    presenter.reset();
    oracle.reset();
    XCloseDisplay(display);
}

// The caller's kept frame is `remembered`: the new indices of the area are
// remembered whether they are drawn band by band, drawn whole (the first
// frame, of a new size) or not drawn at all (a window too small to show
// any frame pixel), and nothing beyond the area is touched.
TEST(PresenterMemory, TheNewIndicesAreRememberedWhateverIsDrawn) {
    const struct {
        const char* name;
        Scaling scaling;
        int width, height;  // of the window
        bool drawnBefore;   // a first frame was drawn whole before
    } cases[] = {
        {"scaled here, part by part", Scaling::here, 1024, 768, true},
        {"scaled by the server, part by part", Scaling::byServer, 1024, 768, true},
        {"scaled here, a first frame", Scaling::here, 1024, 768, false},
        {"scaled by the server, a first frame", Scaling::byServer, 1024, 768, false},
        {"a window of one pixel", Scaling::here, 1, 1, false},
    };
    XvfbScreen screen(1024, 768, 24);
    if (!screen.running()) GTEST_SKIP() << "no Xvfb";
    Display* display = XOpenDisplay(screen.display().c_str());
    ASSERT_NE(display, nullptr);
    const platform::pixels::Area all{0, 0, frameWidth, frameHeight};
    const platform::pixels::Area changed{2, 2, 636, 476};
    constexpr long freshPitch = 704;  // a source of another pitch
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                                  static_cast<unsigned>(c.width),
                                                  static_cast<unsigned>(c.height), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        auto presenter = FramePresenter::attach(display, window, c.scaling);
        ASSERT_TRUE(presenter);
        std::vector<std::uint8_t> remembered(frameWidth * frameHeight, 1);
        if (c.drawnBefore)
            presenter->draw(remembered.data(), frameWidth, frameWidth, frameHeight, all, all, true);
        std::vector<std::uint8_t> fresh(freshPitch * frameHeight);
        for (std::size_t i = 0; i < fresh.size(); ++i)
            fresh[i] = static_cast<std::uint8_t>(i * 7 + i / freshPitch);
        presenter->draw(remembered.data(), frameWidth, frameWidth, frameHeight, changed, all, false,
                        fresh.data(), freshPitch);
        int wrong = 0;
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < frameWidth; ++x) {
                const bool in = x >= changed.x && x < changed.x + changed.width && y >= changed.y &&
                                y < changed.y + changed.height;
                wrong += remembered[y * frameWidth + x] != (in ? fresh[y * freshPitch + x] : 1);
            }
        EXPECT_EQ(wrong, 0) << "remembered indices not the frame's";
        presenter.reset();
        XDestroyWindow(display, window);
    }
    XCloseDisplay(display);
}

// Counts the X server's refusals instead of ending the test.
int refusals = 0;
int countRefusal(Display*, XErrorEvent*) {
    ++refusals;
    return 0;
}

// What the layer reads back is every frame's last indices, whatever became
// of each frame: drawn, refused by the X server (the window destroyed under
// the presenter, which nothing draws through again), left undrawn once the
// window's host knows it is gone (nothing sent to the server at all),
// without a presenter, or on a window of one pixel (the least an X window
// has). Of the frame's pixels only its changed rectangle is read; a drawn
// window shows the last frame as a window drawn whole with it does.
TEST(PresentedWindow, EveryFrameIsKeptAsPresentedWhateverBecomesOfIt) {
    using platform::x11::PresentedWindow;
    using Drawn = PresentedWindow::Drawn;
    enum class Fate { drawn, destroyedUnderIt, goneToItsHost, noPresenter };
    const struct {
        const char* name;
        Fate fate;
        Scaling scaling;
        int width, height;   // of the window
        Drawn first, later;  // what became of the first frame, and of the later ones
    } cases[] = {
        {"drawn, scaled here", Fate::drawn, Scaling::here, 800, 600, Drawn::yes, Drawn::yes},
        {"drawn, scaled by the server", Fate::drawn, Scaling::byServer, 800, 600, Drawn::yes,
         Drawn::yes},
        {"a window of one pixel", Fate::drawn, Scaling::here, 1, 1, Drawn::yes, Drawn::yes},
        {"a refusing presenter", Fate::destroyedUnderIt, Scaling::here, 800, 600, Drawn::refused,
         Drawn::no},
        {"a gone window", Fate::goneToItsHost, Scaling::here, 800, 600, Drawn::no, Drawn::no},
        {"no presenter", Fate::noPresenter, Scaling::here, 800, 600, Drawn::no, Drawn::no},
    };
    XvfbScreen screen(1024, 768, 24);
    if (!screen.running()) GTEST_SKIP() << "no Xvfb";
    Display* display = XOpenDisplay(screen.display().c_str());
    ASSERT_NE(display, nullptr);
    const XErrorHandler replaced = XSetErrorHandler(countRefusal);
    auto makeWindow = [&](int width, int height) {
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                                  static_cast<unsigned>(width),
                                                  static_cast<unsigned>(height), 0, 0, 0);
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    };
    // The layer's frames: rows of another pitch than the width, a second
    // palette for the last (the whole window drawn anew), the last
    // rectangle partly beyond the frame.
    constexpr long pitch = 704;
    std::array<PALETTEENTRY, 256> palettes[2]{};
    for (int i = 0; i < 256; ++i) {
        const auto at = static_cast<std::size_t>(i);
        palettes[0][at] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                                       static_cast<BYTE>(i * 7), 0};
        palettes[1][at] = PALETTEENTRY{static_cast<BYTE>(i * 3), static_cast<BYTE>(i),
                                       static_cast<BYTE>(255 - i), 0};
    }
    const struct {
        RECT changed;
        int palette;
    } frames[] = {{{0, 0, frameWidth, frameHeight}, 0},
                  {{10, 20, 310, 220}, 0},
                  {{3, 5, 4, 6}, 0},
                  {{100, 100, frameWidth + 60, frameHeight + 9}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        refusals = 0;
        const Window window = makeWindow(c.width, c.height);
        std::unique_ptr<FramePresenter> presenter;
        if (c.fate != Fate::noPresenter) {
            presenter = FramePresenter::attach(display, window, c.scaling);
            ASSERT_TRUE(presenter);
        }
        PresentedWindow presented(std::move(presenter));
        if (c.fate == Fate::destroyedUnderIt || c.fate == Fate::goneToItsHost) {
            XDestroyWindow(display, window);
            XSync(display, False);
        }
        if (c.fate == Fate::goneToItsHost) presented.stopDrawing();
        const int refusedBefore = refusals;

        std::mt19937 random(11);
        std::vector<std::uint8_t> layer(pitch * frameHeight);
        std::vector<std::uint8_t> expected(frameWidth * frameHeight, 0);
        for (std::size_t f = 0; f < std::size(frames); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            // New indices everywhere in the layer's frame: those outside the
            // changed rectangle must not be taken.
            for (std::uint8_t& index : layer) index = static_cast<std::uint8_t>(random());
            const RECT& changed = frames[f].changed;
            for (long y = changed.top; y < std::min<long>(changed.bottom, frameHeight); ++y)
                for (long x = changed.left; x < std::min<long>(changed.right, frameWidth); ++x)
                    expected[static_cast<std::size_t>(y * frameWidth + x)] =
                        layer[static_cast<std::size_t>(y * pitch + x)];
            platform::DisplayFrame frame;
            frame.pixels = layer.data();
            frame.pitch = pitch;
            frame.width = frameWidth;
            frame.height = frameHeight;
            frame.bitsPerPixel = 8;
            frame.palette = palettes[frames[f].palette].data();
            frame.changed = changed;
            EXPECT_EQ(presented.present(frame).drawn, f == 0 ? c.first : c.later);
            std::vector<std::uint8_t> kept(frameWidth * frameHeight, 0xEE);
            presented.read(RECT{0, 0, frameWidth, frameHeight}, kept.data(), frameWidth);
            EXPECT_EQ(kept, expected) << "the frame read back is not the frame presented";
        }
        EXPECT_EQ(presented.refused(), c.first == Drawn::refused);
        EXPECT_EQ(presented.redraw(), c.later);
        XSync(display, False);
        if (c.fate == Fate::goneToItsHost) {
            EXPECT_EQ(refusals, refusedBefore) << "requests sent for a window known gone";
        }
        if (c.fate == Fate::drawn) {
            // Read before the second window covers it.
            const std::vector<unsigned long> shown =
                windowPixels(display, window, c.width, c.height);
            const Window whole = makeWindow(c.width, c.height);
            auto oracle = FramePresenter::attach(display, whole, c.scaling);
            ASSERT_TRUE(oracle);
            oracle->usePalette(presented.kept().palette());
            const platform::pixels::Area all{0, 0, frameWidth, frameHeight};
            ASSERT_TRUE(
                oracle->draw(expected.data(), frameWidth, frameWidth, frameHeight, all, all, true));
            EXPECT_EQ(shown, windowPixels(display, whole, c.width, c.height))
                << "the window does not show the last frame";
            oracle.reset();
            XDestroyWindow(display, whole);
        }
        presented = PresentedWindow();
        if (c.fate == Fate::drawn || c.fate == Fate::noPresenter) XDestroyWindow(display, window);
        XSync(display, False);
    }
    XSetErrorHandler(replaced);
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PresenterFrames,
    testing::Values(PresenterCase{"scaledByTheServer", Scaling::byServer, 24, 1024, 768},
                    PresenterCase{"scaledByTheServerFromItsOwnPixmap",
                                  Scaling::byServerFromOwnPixmap, 24, 1024, 768},
                    PresenterCase{"scaledHere", Scaling::here, 24, 1024, 768},
                    PresenterCase{"scaledHereWithBars", Scaling::here, 24, 1280, 720},
                    PresenterCase{"scaledHereInTwoBytePixels", Scaling::here, 16, 1024, 768},
                    PresenterCase{"scaledHereIndexed", Scaling::here, 8, 1024, 768},
                    PresenterCase{"scaledHereShrunk", Scaling::here, 24, 300, 200},  // a preview
                    PresenterCase{"scaledHereIndexedTiny", Scaling::here, 8, 160, 120},
                    PresenterCase{"suited", Scaling::suited, 24, 1920, 1080}),
    [](const testing::TestParamInfo<PresenterCase>& info) { return std::string(info.param.name); });

}  // namespace
