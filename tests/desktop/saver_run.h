// The saver as the Xvfb tests run it from the build folder: its path, and
// what every run gets in its environment (under the sanitizers, leak
// reports only for our own code). For the targets that define
// MAREVO_PROGRAM and MAREVO_LEAK_SUPPRESSIONS.
#pragma once

#include <string>
#include <vector>

namespace desktop_test {

inline const std::string saver = MAREVO_PROGRAM;

inline std::vector<std::string> saverEnvironment(std::vector<std::string> more = {}) {
    more.push_back("LSAN_OPTIONS=print_suppressions=0:suppressions=" MAREVO_LEAK_SUPPRESSIONS);
    return more;
}

}  // namespace desktop_test
