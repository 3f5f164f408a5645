// Writes a 640 x 480 frame of palette indices as an 8-bit indexed PNG.
#pragma once

#include <cstdint>
#include <string>

#include "effect/frame_types.h"

// The file appears complete or not at all: it is written under a temporary
// name beside the target and renamed. On failure returns false with a reason.
bool writeIndexedPng(const std::string& path, const std::uint8_t* frame, const ColourEntry* palette,
                     std::string& error);
