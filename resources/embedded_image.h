// The image's bytes compiled into programs that have no resource section.
#pragma once

#include <cstddef>

extern const unsigned char embeddedImage[];
extern const std::size_t embeddedImageSize;
