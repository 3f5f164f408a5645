/*
 * Feeds palette indices through giflib into an OutputFile. startGif opens the encoder and writes
 * what comes once, addGifFrame then appends one picture per call, and closeGif ends the encoder.
 * The GifWriter carries the encoder, the file and the frame size between these calls, so the file
 * must outlive the writer's use.
 */
#include "tools/frame/indexed_gif.h"

#include <gif_lib.h>

#include <cstring>

namespace {

// giflib calls this for its output and takes a count other than size as a failed write. UserData
// is the file pointer handed to EGifOpen.
int writeBytes(GifFileType* gif, const GifByteType* bytes, int size) {
    auto* file = static_cast<OutputFile*>(gif->UserData);
    return writeOutput(*file, bytes, static_cast<std::size_t>(size)) ? size : 0;
}

std::string gifError(const GifWriter& writer, int code) {
    const char* text = GifErrorString(code);
    return outputError(*writer.file,
                       std::string("GIF encoder: ") + (text != nullptr ? text : "failed"));
}

// The extension browsers read as "repeat forever": NETSCAPE2.0, loop count 0.
bool putLoopForever(GifFileType* gif) {
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A',
                                              'P', 'E', '2', '.', '0'};
    // The first byte is the sub-block's id, the other two the loop count with the low byte first.
    static const GifByteType loop[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

bool startGif(GifWriter& writer, OutputFile& file, int width, int height,
              const ColourEntry* palette, std::string& error) {
    // Set before the encoder is opened, because gifError reads the file even when opening fails.
    writer.file = &file;
    writer.width = width;
    writer.height = height;
    int code = 0;
    writer.gif = EGifOpen(&file, writeBytes, &code);
    if (writer.gif == nullptr) {
        error = gifError(writer, code);
        return false;
    }
    GifColorType colours[paletteSize];
    for (int i = 0; i < paletteSize; ++i) {
        colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    }
    // giflib accepts only a power of two as the colour count and returns null for others as well
    // as when memory runs out.
    ColorMapObject* map = GifMakeMapObject(paletteSize, colours);
    if (map == nullptr) {
        error = gifError(writer, E_GIF_ERR_NOT_ENOUGH_MEM);
        return false;
    }
    EGifSetGifVersion(writer.gif, true);  // the extensions below are GIF89a's
    const bool ok = EGifPutScreenDesc(writer.gif, width, height, 8, 0, map) == GIF_OK &&
                    putLoopForever(writer.gif);
    GifFreeMapObject(map);  // the encoder keeps its own copy
    // On failure the encoder stays open in the writer, for closeGif to free.
    if (!ok) {
        error = gifError(writer, writer.gif->Error);
        return false;
    }
    return true;
}

bool addGifFrame(GifWriter& writer, const std::uint8_t* frame, std::uint16_t delay,
                 std::string& error) {
    GraphicsControlBlock control = {};
    // Each frame covers the whole screen without transparent pixels, so the old picture can stay
    // until the next one replaces it.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const std::size_t size = EGifGCBToExtension(&control, extension);
    // giflib takes the line as writable, but only reads it.
    auto* pixels = const_cast<GifPixelType*>(frame);
    // The control block applies to the image after it, so it has to go first. The null colour map
    // makes the frame use the global table, and all rows go out as one run of width * height
    // pixels.
    const bool ok =
        EGifPutExtension(writer.gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), extension) ==
            GIF_OK &&
        EGifPutImageDesc(writer.gif, 0, 0, writer.width, writer.height, false, nullptr) == GIF_OK &&
        EGifPutLine(writer.gif, pixels, writer.width * writer.height) == GIF_OK;
    if (!ok) {
        error = gifError(writer, writer.gif->Error);
        return false;
    }
    return true;
}

bool closeGif(GifWriter& writer, std::string& error) {
    // Null after a failed open or an earlier close; then there is nothing to free and error is
    // left alone.
    if (writer.gif == nullptr) return true;
    int code = 0;
    // The code arrives in a variable of its own because the encoder, with its Error field, must
    // not be read after closing.
    const bool ok = EGifCloseFile(writer.gif, &code) == GIF_OK;
    writer.gif = nullptr;
    if (!ok) error = gifError(writer, code);
    return ok;
}

std::uint16_t gifFrameDelay(std::uint32_t k, std::uint32_t rate) {
    // Each frame ends where the next begins, so rounding evens out: at 30 frames a second the
    // delays run 3, 3, 4 and sum to 10 hundredths for three frames. The rate must not be 0; from 1
    // up a delay is at most 100, which fits 16 bits.
    const std::uint64_t start = std::uint64_t{k} * 100 / rate;
    const std::uint64_t end = (std::uint64_t{k} + 1) * 100 / rate;
    return static_cast<std::uint16_t>(end - start);
}
