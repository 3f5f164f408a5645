// Writes a 640 x 480 frame of palette indices as an 8-bit indexed PNG.
#pragma once

#include "effect/frame_types.h"
#include "tools/frame/output_file.h"

#include <cstdint>
#include <string>

// Encodes into an open output. On failure returns false with a one-line
// reason; libpng's own messages come here rather than to stderr.
bool encodeIndexedPng(OutputFile& file, const std::uint8_t* frame, const ColourEntry* palette,
                      std::string& error);
