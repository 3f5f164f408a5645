// Hands WinMain what the platform's start-up code would: the arguments
// joined into one command line, the module handle and the show command.
#pragma once

#include <string>
#include <vector>

namespace platform {

int callWinMain(const std::vector<std::string>& arguments);

}  // namespace platform
