// Writes frames of palette indices as one animated GIF: the palette as its
// one global colour table, the indices as its pixels unchanged, looping
// forever. Frames are encoded as they come, so a long GIF needs no more
// memory than a short one.
#pragma once

#include "effect/frame_types.h"
#include "tools/frame/output_file.h"

#include <cstdint>
#include <string>

struct GifFileType;

struct GifWriter {
    GifFileType* gif = nullptr;
    OutputFile* file = nullptr;
    int width = 0, height = 0;
};

// Each returns false with a one-line reason on failure; after one, call
// closeGif and abandon the output.
bool startGif(GifWriter& writer, OutputFile& file, int width, int height,
              const ColourEntry* palette, std::string& error);
// frame: width x height indices. delay: how long it shows, in hundredths of a second.
bool addGifFrame(GifWriter& writer, const std::uint8_t* frame, std::uint16_t delay,
                 std::string& error);
// Writes the GIF's end (when complete) and frees the encoder.
bool closeGif(GifWriter& writer, std::string& error);

// The delay of frame k at rate frames a second, in hundredths: the frames
// start at k * 100 / rate hundredths rounded down, so a second of frames
// always lasts 100 hundredths.
std::uint16_t gifFrameDelay(std::uint32_t k, std::uint32_t rate);
