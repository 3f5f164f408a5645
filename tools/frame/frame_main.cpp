// marevo-frame: renders frames of the effect for given clock values, without
// a display, as indexed PNGs in the image's palette or as one animated GIF.
#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "resources/embedded_image.h"
#include "tools/frame/frame_options.h"
#include "tools/frame/indexed_gif.h"
#include "tools/frame/indexed_png.h"
#include "tools/frame/output_file.h"
#include "tools/frame/progress_line.h"
#include "tools/frame/shrink_frame.h"
#include "tools/frame/temporary_cleanup.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Holds one frame at a time: renderFrameAfter overwrites it and the writers read it, so a frame
// has to be encoded before the next is rendered.
FrameBuffer frame;
Palette palette;

// Clock arithmetic wraps at 2^32, as the platform's clock does.
void renderFrameAfter(const FrameOptions& options, std::uint32_t offset) {
    const std::uint32_t lightClock = options.clock + offset;
    // Without a scroll clock of its own the scroll follows --clock. Both clocks move by the same
    // offset, so their distance stays constant through a run. A clock of 4294967290 with offset 10
    // becomes 4.
    const std::uint32_t scrollClock =
        (options.hasScrollClock ? options.scrollClock : options.clock) + offset;
    renderFrameAt(frame, lightClock, scrollClock);
}

// Ends the progress line before printing, as both go to stderr. The result is the exit status, the
// same 2 that main gives for a bad command line.
int fail(ProgressLine& progress, const std::string& error) {
    endProgress(progress);
    std::fprintf(stderr, "marevo-frame: %s\n", error.c_str());
    return 2;
}

bool writePng(const std::string& name, std::string& error) {
    OutputFile file;
    if (!openOutput(name, file, error)) return false;
    // Once the output is open, each way out must either abandon or finish it.
    if (!encodeIndexedPng(file, frame, palette, error)) {
        abandonOutput(file);
        return false;
    }
    return finishOutput(file, error);
}

int writePngs(const FrameOptions& options) {
    ProgressLine progress = startProgress(stderr, options.frames, ProgressLine::Clock::now());
    std::string error;
    // Numbered files beside a device or a pipe would land in its folder
    // (/dev/null-0000.png in /dev).
    if (options.sequence && writtenInPlace(options.out)) {
        return fail(progress, "--frames writes numbered files (NAME-0000.png ...), and " +
                                  shownFileName(options.out) +
                                  " is a device or a pipe: give a file name after --out");
    }
    for (std::uint32_t k = 0; k < options.frames; ++k) {
        renderFrameAfter(options, k * options.step);
        const std::string name = options.sequence ? sequenceFileName(options.out, k) : options.out;
        if (!writePng(name, error)) {
            // The frames before are complete files and stay.
            if (options.sequence) {
                error += " (" + std::to_string(k) + " of " + std::to_string(options.frames) +
                         " frames written)";
            }
            return fail(progress, error);
        }
        updateProgress(progress, k + 1, ProgressLine::Clock::now());
    }
    endProgress(progress);
    return 0;
}

int writeGif(const FrameOptions& options) {
    ProgressLine progress = startProgress(stderr, options.frames, ProgressLine::Clock::now());
    std::string error;
    OutputFile file;
    if (!openOutput(options.gif, file, error)) return fail(progress, error);
    GifWriter writer;
    // A failed start skips the loop but still runs through closeGif below, which frees whatever
    // the encoder holds.
    bool ok = startGif(writer, file, frameWidth / options.shrink, frameHeight / options.shrink,
                       palette, error);
    // Times are computed from k and not summed up, so rounding doesn't build up: at 30 frames a
    // second they are 0, 33, 66, 100 ms.
    for (std::uint32_t k = 0; ok && k < options.frames; ++k) {
        // Frame k starts k / rate seconds in, to the millisecond.
        renderFrameAfter(options,
                         static_cast<std::uint32_t>(std::uint64_t{k} * 1000 / options.rate));
        const std::uint16_t delay = gifFrameDelay(k, options.rate);
        ok = options.shrink == 1
                 ? addGifFrame(writer, frame, delay, error)
                 : addGifFrame(writer, shrinkFrame(frame, options.shrink).data(), delay, error);
        updateProgress(progress, k + 1, ProgressLine::Clock::now());
    }
    std::string closeError;
    // closeGif stands before && so that it runs after a failure too. Its own reason goes to
    // closeError and is used just when no earlier error explains the failure.
    ok = closeGif(writer, closeError) && ok;
    if (error.empty()) error = closeError;
    if (!ok) {
        // The encoder is closed before the file is abandoned or finished, because closing can
        // still write through the writer's file pointer.
        abandonOutput(file);
        return fail(progress, error);
    }
    if (!finishOutput(file, error)) return fail(progress, error);
    endProgress(progress);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    FrameOptions options;
    std::string error;
    if (!parseFrameOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "marevo-frame: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(frameUsage, stdout);
        return 0;
    }
    // Comes before the writers open their first output, so that a signal during writing finds the
    // handlers in place.
    removeTemporaryOnSignals();

    // Palette, texture and tables are set up once, after the command line is accepted, and serve
    // all frames of the run.
    convertPalette(embeddedImage, palette);
    bindTexture(Texture);
    fillTexture(embeddedImage, Texture);
    buildLightMap();
    buildWarpPlanes();

    // An accepted command line names either a PNG or a GIF, so an empty gif means that out is set.
    return options.gif.empty() ? writePngs(options) : writeGif(options);
}
