#include "tools/frame/frame_options.h"

#include "common/shown_text.h"

#include <cstdio>

const char* const frameUsage =
    "usage: marevo-frame --out FILE.png [--clock MS] [--scroll-clock MS] [--frames N --step MS]\n"
    "       marevo-frame --gif FILE.gif --seconds S [--fps F] [--shrink 1|2|4] [--clock MS] "
    "[--scroll-clock MS]\n"
    "FILE may be - for standard output (not with --frames, nor a device or a pipe).\n";

namespace {

// Shared by the messages for --frames and for a GIF's computed length, so both state the same
// limit.
const std::string countRange = "a count from 1 to " + std::to_string(maxFrameCount);

// Decimal digits only, no sign, blanks or suffix, leading zeros allowed; at
// most limit.
bool parseWholeNumber(const std::string& text, std::uint64_t limit, std::uint64_t& value) {
    // Without this an empty text would pass the loop untouched and count as 0.
    if (text.empty()) return false;
    std::uint64_t result = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        // Stops before the sum could leave 64 bits (limit is far below that).
        result = result * 10 + static_cast<std::uint64_t>(ch - '0');
        // Checking after each digit keeps result at or below limit before the next step. With a
        // limit of 4294967295 the largest value ever formed is 42949672959.
        if (result > limit) return false;
    }
    // Written on success alone; after a refusal the caller's value is unchanged.
    value = result;
    return true;
}

// "4", "2.5", "0.04": seconds to the millisecond, as milliseconds.
bool parseSeconds(const std::string& text, std::uint64_t& milliseconds) {
    const std::size_t point = text.find('.');
    // Without a point, npos makes this the whole text.
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // "4." and "." are refused here, while ".5" passes because an empty whole part is read as 0
    // below.
    if (point != std::string::npos && fraction.empty()) return false;
    // Digits beyond the millisecond are refused, not rounded.
    if (fraction.size() > 3) return false;
    std::uint64_t seconds = 0, thousandths = 0;
    if (!parseWholeNumber(whole.empty() ? "0" : whole, 999999, seconds)) return false;
    // Padding with zeros on the right gives the digits their place value: "2.5" becomes 2 and
    // "500", so 2500 ms, and "0.04" becomes 0 and "040", so 40 ms.
    if (!fraction.empty() &&
        !parseWholeNumber(fraction + std::string(3 - fraction.size(), '0'), 999, thousandths)) {
        return false;
    }
    milliseconds = seconds * 1000 + thousandths;
    return true;
}

// Lists the flags that take a value; --help is handled before this is asked. A name added here
// also needs its own branch in parseFrameOptions, or it falls through to the last one and is
// stored as the step.
bool isFlag(const std::string& flag) {
    for (const char* known : {"--clock", "--scroll-clock", "--frames", "--step", "--out", "--gif",
                              "--seconds", "--fps", "--shrink"}) {
        if (flag == known) return true;
    }
    return false;
}

// What the flags given say together, once all are read.
bool checkCombination(FrameOptions& options, bool stepGiven, bool secondsGiven, bool rateGiven,
                      bool shrinkGiven, std::string& error) {
    if (!options.gif.empty()) {
        if (!options.out.empty()) {
            error = "give either --out for PNGs or --gif for a GIF, not both";
            return false;
        }
        // sequence is set by --frames alone, so it also serves as the record that this flag was
        // given.
        if (options.sequence || stepGiven) {
            error = "--frames and --step make PNG sequences; a GIF takes --seconds and --fps";
            return false;
        }
        if (!secondsGiven) {
            error = "a GIF needs its length: give --seconds S";
            return false;
        }
        // Adding 500 rounds to the nearest frame: 2.5 s at 25 frames a second is 62.5 and gives
        // 63, while 0.01 s gives 0 and is refused. The product can pass 32 bits, as 999999 s at 50
        // frames a second does, hence the 64-bit milliseconds.
        const std::uint64_t count = (options.milliseconds * options.rate + 500) / 1000;
        if (count < 1 || count > maxFrameCount) {
            error = "--seconds and --fps give " + std::to_string(count) +
                    " frames; the GIF needs " + countRange;
            return false;
        }
        // The range check above makes the narrowing lossless.
        options.frames = static_cast<std::uint32_t>(count);
        return true;
    }
    if (secondsGiven || rateGiven || shrinkGiven) {
        error = "--seconds, --fps and --shrink are for a GIF: give --gif FILE.gif";
        return false;
    }
    if (options.out.empty()) {
        error = "no output file: give --out FILE.png";
        return false;
    }
    if (options.sequence && options.out == "-") {
        error = "--frames writes numbered files: give a file name after --out, not -";
        return false;
    }
    return true;
}

}  // namespace

bool parseFrameOptions(const std::vector<std::string>& arguments, FrameOptions& options,
                       std::string& error) {
    bool stepGiven = false, secondsGiven = false, rateGiven = false, shrinkGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        // Help ends the parsing at once, so later words and the combination rules are not checked.
        // A mistake before it is still reported, and a --help that follows a flag needing a value
        // is taken as that value.
        if (flag == "--help" || flag == "-h") {
            options.help = true;
            return true;
        }
        if (!isFlag(flag)) {
            error = "unknown argument " + shownText(flag, '\'');
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = "missing value after " + flag;
            return false;
        }
        // Steps past the value so that the loop goes on with the next flag. Values may begin with
        // a dash, which "-" for standard output needs.
        const std::string& value = arguments[++i];
        if (flag == "--out" || flag == "--gif") {
            // An empty name must be refused because empty means "not given" in checkCombination
            // and in main.
            if (value.empty()) {
                error = "empty file name after " + flag;
                return false;
            }
            (flag == "--out" ? options.out : options.gif) = value;
            continue;
        }
        const std::string shown = shownText(value, '\'');
        std::uint64_t number = 0;
        if (flag == "--frames") {
            if (!parseWholeNumber(value, maxFrameCount, number) || number < 1) {
                error = "--frames needs " + countRange + ", not " + shown;
                return false;
            }
            // A flag given twice is no error; the later value replaces the earlier one.
            options.frames = static_cast<std::uint32_t>(number);
            options.sequence = true;
        } else if (flag == "--fps") {
            if (!parseWholeNumber(value, maxGifRate, number) || number < 1) {
                error = "--fps needs a rate from 1 to " + std::to_string(maxGifRate) +
                        " frames a second, not " + shown;
                return false;
            }
            options.rate = static_cast<std::uint32_t>(number);
            rateGiven = true;
        } else if (flag == "--shrink") {
            if (value != "1" && value != "2" && value != "4") {
                error =
                    "--shrink needs 1, 2 or 4 (the GIF's size is 640 x 480 divided by it), not " +
                    shown;
                return false;
            }
            // The check above leaves a single digit, so its distance from '0' is the number.
            options.shrink = value[0] - '0';
            shrinkGiven = true;
        } else if (flag == "--seconds") {
            // An empty value reads as 0 in parseSeconds and is refused here together with a plain
            // 0.
            if (!parseSeconds(value, options.milliseconds) || options.milliseconds == 0) {
                error = "--seconds needs a length above 0 such as 4 or 2.5, not " + shown;
                return false;
            }
            secondsGiven = true;
        } else {
            // Shared by --clock, --scroll-clock and --step, which all take the full 32-bit range.
            if (!parseWholeNumber(value, 0xFFFFFFFFull, number)) {
                error = flag + " needs a whole number from 0 to 4294967295, not " + shown;
                return false;
            }
            const auto clockValue = static_cast<std::uint32_t>(number);
            if (flag == "--clock") {
                options.clock = clockValue;
            } else if (flag == "--scroll-clock") {
                options.scrollClock = clockValue;
                // Needed because 0 is a valid scroll clock and so can't stand for "not given".
                options.hasScrollClock = true;
            } else {
                options.step = clockValue;
                stepGiven = true;
            }
        }
    }
    return checkCombination(options, stepGiven, secondsGiven, rateGiven, shrinkGiven, error);
}

std::string sequenceFileName(const std::string& out, std::uint32_t index) {
    const std::string suffix = ".png";
    std::string stem = out;
    // The match is exact in case: "a.png" and "a" both give "a-0007.png" for index 7, but "a.PNG"
    // gives "a.PNG-0007.png".
    if (stem.size() >= suffix.size() &&
        stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0) {
        stem.erase(stem.size() - suffix.size());
    }
    char number[16];
    // Four digits are the least width, not the most: index 12345 gives "-12345". The longest
    // 32-bit index needs 12 bytes with its dash and ending zero, so the buffer holds any.
    std::snprintf(number, sizeof number, "-%04u", index);
    return stem + number + suffix;
}
