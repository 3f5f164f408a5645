// The desktop saver's hosts, in one table: each row says when the saver
// wants that host and makes it. The first row that wants the options gives
// the program's host (platform::host()), made once as the saver starts.
#pragma once

#include "platform/entry/desktop_options.h"
#include "platform/host/host.h"

#include <span>
#include <string>

namespace platform::entry {

struct HostRow {
    const char* name;  // as MAREVO_DESKTOP names it; null: only its arguments ask for it
    bool (*wanted)(const DesktopOptions& options);  // where MAREVO_DESKTOP names no host
    MadeHost (*make)(const DesktopOptions& options);
};

// In the order they are asked: a daemon's window, once handed over, always
// wins; then our own surfaces on the Wayland compositor that WAYLAND_DISPLAY
// names or WAYLAND_SOCKET hands a connection to, also where DISPLAY is set
// too (Xwayland cannot put a window on each output); then windows of our own
// on X. MAREVO_DESKTOP=x11 keeps to X.
std::span<const HostRow> hostTable();

// The names MAREVO_DESKTOP may give, in the table's order ("wayland or
// x11"), and whether it gives one of them.
std::string desktopNames();
bool namesHost(const std::string& desktop);

// The row that the options choose.
const HostRow& chosenRow(const DesktopOptions& options);

// Makes the host of the chosen row the program's host; false, with the row's
// problem and exit status, where it could not be made.
bool makeChosenHost(const DesktopOptions& options, std::string& problem, int& endStatus);

}  // namespace platform::entry
