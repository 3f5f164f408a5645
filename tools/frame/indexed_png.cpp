/*
 * Encodes one frame by handing libpng the header, the palette and then each row, with its output
 * routed through writeOutput. One Encoding on the stack serves as both error pointer and io
 * pointer, so the callbacks share the open file and the error text. A libpng error jumps back to
 * the setjmp in encodeIndexedPng, which frees the structs and returns false. The file stays open
 * either way, for the caller to finish or abandon.
 */
#include "tools/frame/indexed_png.h"

#include <png.h>

#include <csetjmp>

namespace {

struct Encoding {
    OutputFile* file;
    std::string message;  // libpng's, when it gives up
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    // Copied before the jump, as the text may live in a stack buffer that the jump discards.
    static_cast<Encoding*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void writeBytes(png_structp png, png_bytep bytes, png_size_t size) {
    auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
    // png_error does not return. The errno kept in writeError later takes precedence over this
    // text in outputError.
    if (!writeOutput(*encoding->file, bytes, size)) png_error(png, "write failed");
}

// Passed instead of null, which would select libpng's own flush and treat the io pointer as a
// FILE. finishOutput does the flushing.
void flushBytes(png_structp) {}

}  // namespace

bool encodeIndexedPng(OutputFile& file, const std::uint8_t* frame, const ColourEntry* palette,
                      std::string& error) {
    Encoding encoding{&file, {}};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, onPngError, onPngWarning);
    if (png == nullptr) {
        error = outputError(file, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = outputError(file, "PNG encoder: " + encoding.message);
        return false;
    }
    png_set_write_fn(png, &encoding, writeBytes, flushBytes);
    png_set_IHDR(png, info, frameWidth, frameHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[paletteSize];
    for (int i = 0; i < paletteSize; ++i) {
        colours[i] = {palette[i].red, palette[i].green, palette[i].blue};
    }
    png_set_PLTE(png, info, colours, paletteSize);
    png_write_info(png, info);
    for (int y = 0; y < frameHeight; ++y) {
        png_write_row(png, frame + y * frameWidth);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
