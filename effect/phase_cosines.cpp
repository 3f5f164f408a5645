#include "effect/phase_cosines.h"

#include <cmath>
#include <cstring>

std::int32_t EvenPhaseCosines[highestHalfPhase - lowestHalfPhase + 1];

namespace {

// The float with these bits, copied rather than bit_cast: not every standard
// library the saver is built with has std::bit_cast.
float floatWithBits(std::uint32_t bits) {
    float value;
    static_assert(sizeof value == sizeof bits);
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const double phaseStep = static_cast<double>(floatWithBits(0x3A490FDAu));

}  // namespace

std::int32_t scaledSin(std::int32_t phase) {
    return static_cast<std::int32_t>(65536.0 * std::sin(phase * phaseStep));
}

std::int32_t scaledCos(std::int32_t phase) {
    return static_cast<std::int32_t>(65536.0 * std::cos(phase * phaseStep));
}

void buildEvenPhaseCosines() {
    for (std::int32_t m = lowestHalfPhase; m <= highestHalfPhase; ++m) {
        EvenPhaseCosines[m - lowestHalfPhase] = scaledCos(2 * m);
    }
}
