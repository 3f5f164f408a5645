// Rows of palette indices turned into window pixel values (32-bit pixels
// unless told).
#pragma once

#include <array>
#include <cstdint>

namespace platform::pixels {

using Colours = std::array<std::uint32_t, 256>;

// Columns left..right - 1 of a row.
struct Span {
    int left = 0;
    int right = 0;
    bool empty() const { return right <= left; }
};

// out[x] = colours[in[x]] for x in left..right - 1.
void convertRow(const std::uint8_t* in, int left, int right, const Colours& colours,
                std::uint32_t* out);

// The same, but only for groups of eight indices (counted from `left`) in
// which `in` differs from `kept`; `kept` takes on `in` over the whole range.
// Where a frame is mostly the same as the last (its dark parts above all),
// comparing costs less than converting. Returns the columns from the first
// converted one to the last (empty where nothing changed).
Span convertChangedRow(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                       const Colours& colours, std::uint32_t* out);

// The same into pixels of one or two bytes, whose values the colours hold.
void convertRow(const std::uint8_t* in, int left, int right, const Colours& colours,
                std::uint16_t* out);
void convertRow(const std::uint8_t* in, int left, int right, const Colours& colours,
                std::uint8_t* out);
Span convertChangedRow(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                       const Colours& colours, std::uint16_t* out);
Span convertChangedRow(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                       const Colours& colours, std::uint8_t* out);

// Both without vector instructions, whatever the processor has (the
// vectorised one must match them).
void convertRowPortable(const std::uint8_t* in, int left, int right, const Colours& colours,
                        std::uint32_t* out);
Span convertChangedRowPortable(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                               const Colours& colours, std::uint32_t* out);

// The vectorised changed-row converter where the processor has one, else null.
using ConvertRow = void (*)(const std::uint8_t* in, int left, int right, const Colours& colours,
                            std::uint32_t* out);
using ConvertChangedRow = Span (*)(const std::uint8_t* in, std::uint8_t* kept, int left, int right,
                                   const Colours& colours, std::uint32_t* out);
ConvertChangedRow vectorChangedRowConverter();

}  // namespace platform::pixels
