// Rows of palette indices turned into window pixel values.
#pragma once

#include <array>
#include <cstdint>

namespace platform::sdl {

using Colours = std::array<std::uint32_t, 256>;

// out[x] = colours[in[x]] for x in left..right - 1.
void convertRow(const std::uint8_t* in, int left, int right, const Colours& colours,
                std::uint32_t* out);

// The same, but only for groups of eight indices (counted from `left`) in
// which `in` differs from `kept`; `kept` takes on `in` over the whole range.
// Where a frame is mostly the same as the last (its dark parts above all),
// comparing costs less than converting.
void convertChangedRow(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                       const Colours& colours, std::uint32_t* out);

// Both without vector instructions, whatever the processor has (the
// vectorised ones must match them).
void convertRowPortable(const std::uint8_t* in, int left, int right, const Colours& colours,
                        std::uint32_t* out);
void convertChangedRowPortable(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                               const Colours& colours, std::uint32_t* out);

// Vectorised versions where the processor has them, else null.
using ConvertRow = void (*)(const std::uint8_t* in, int left, int right, const Colours& colours,
                            std::uint32_t* out);
using ConvertChangedRow = void (*)(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                                   const Colours& colours, std::uint32_t* out);
ConvertRow vectorRowConverter();
ConvertChangedRow vectorChangedRowConverter();

}  // namespace platform::sdl
