#include "platform/layer/common/names.h"

#include <cstdint>

namespace platform {

bool isAtom(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

std::string nameText(LPCSTR name) {
    if (!name) return {};
    if (!isAtom(name)) return name;
    // Appended rather than "#" + to_string(...): GCC 12 warns falsely of
    // overlapping copies (-Wrestrict) in that concatenation at -O3.
    std::string text(1, '#');
    text += std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return text;
}

}  // namespace platform
