#include "tools/frame/frame_options.h"

#include <cstdio>

const char* const frameUsage =
    "usage: marevo-frame --out FILE.png [--clock MS] [--scroll-clock MS] [--frames N --step MS]\n";

namespace {

// Decimal digits only, 0..4294967295: no sign, blanks or suffix.
bool parseClockValue(const std::string& text, std::uint32_t& value) {
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t result = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        result = result * 10 + static_cast<std::uint64_t>(ch - '0');
    }
    if (result > 0xFFFFFFFFull) return false;
    value = static_cast<std::uint32_t>(result);
    return true;
}

}  // namespace

bool parseFrameOptions(const std::vector<std::string>& arguments, FrameOptions& options,
                       std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        if (flag == "--help" || flag == "-h") {
            options.help = true;
            return true;
        }
        const bool known = flag == "--clock" || flag == "--scroll-clock" || flag == "--frames" ||
                           flag == "--step" || flag == "--out";
        if (!known) {
            error = "unknown argument '" + flag + "'";
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = "missing value after " + flag;
            return false;
        }
        const std::string& value = arguments[++i];
        if (flag == "--out") {
            if (value.empty()) {
                error = "empty file name after --out";
                return false;
            }
            options.out = value;
            continue;
        }
        std::uint32_t number = 0;
        if (!parseClockValue(value, number)) {
            error = flag + " needs a whole number from 0 to 4294967295, not '" + value + "'";
            return false;
        }
        if (flag == "--clock") {
            options.clock = number;
        } else if (flag == "--scroll-clock") {
            options.scrollClock = number;
            options.hasScrollClock = true;
        } else if (flag == "--step") {
            options.step = number;
        } else {
            if (number < 1 || number > 100000) {
                error = "--frames needs a count from 1 to 100000, not '" + value + "'";
                return false;
            }
            options.frames = number;
            options.sequence = true;
        }
    }
    if (options.out.empty()) {
        error = "no output file: give --out FILE.png";
        return false;
    }
    return true;
}

std::string sequenceFileName(const std::string& out, std::uint32_t index) {
    const std::string suffix = ".png";
    std::string stem = out;
    if (stem.size() >= suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0) {
        stem.erase(stem.size() - suffix.size());
    }
    char number[16];
    std::snprintf(number, sizeof number, "-%04u", index);
    return stem + number + suffix;
}
