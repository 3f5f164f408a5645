// Arbitrary bytes as the command line: selectRunMode must read only up to
// the text's end and agree with the rule written out the plain way.
#include "shell/run_mode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The rule as the user sees it: upper-case, split at blanks and colons,
// look at the first piece only.
RunMode expectedRunMode(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    const std::size_t start = upper.find_first_not_of(" :");
    if (start == std::string::npos) return runSaver;
    const std::size_t end = upper.find_first_of(" :", start);
    const std::string token =
        upper.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (const char* mode : {"/C", "-C", "C", "/P", "-P", "P"}) {
        if (token == mode) return endAtOnce;
    }
    return runSaver;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A command line ends at its first NUL; the copy is exactly that long
    // plus the terminator, so reading past it is caught.
    // An empty input may come with no buffer at all.
    const std::size_t length = size == 0 ? 0 : strnlen(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<char[]> commandLine(new char[length + 1]);
    if (length != 0) std::memcpy(commandLine.get(), data, length);
    commandLine[length] = '\0';

    const std::string text(commandLine.get(), length);
    if (selectRunMode(commandLine.get()) != expectedRunMode(text)) std::abort();
    return 0;
}
