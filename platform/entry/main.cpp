// main for hosts whose programs start at main.
#include "platform/entry/win_main_call.h"

int main(int argc, char** argv) { return platform::callWinMain({argv + 1, argv + argc}); }
