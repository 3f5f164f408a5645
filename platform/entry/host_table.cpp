#include "platform/entry/host_table.h"

#include "platform/hosted/daemon_window_host.h"
#include "platform/sdl/sdl_host.h"
#include "platform/wayland/wayland_host.h"

#include <string_view>

namespace platform {
namespace entry {
namespace {

constexpr HostRow rows[] = {
    {nullptr, [](const DesktopOptions& o) { return o.window || o.rootWindow; },
     hosted::makeDaemonWindowHost},
    {"wayland",
     [](const DesktopOptions& o) { return !o.waylandDisplay.empty() || !o.waylandSocket.empty(); },
     wayland::makeWaylandHost},
    // The last resort: the X host says which desktop it lacks.
    {"x11", [](const DesktopOptions&) { return true; }, sdl::makeSdlHost},
};

// Lives until the process ends, never destroyed: the layer may call its host
// until then, the exit handlers included.
Host* chosen = nullptr;

}  // namespace

std::span<const HostRow> hostTable() { return rows; }

std::string desktopNames() {
    std::string names;
    for (const HostRow& row : rows)
        if (row.name) names += (names.empty() ? "" : " or ") + std::string(row.name);
    return names;
}

bool namesHost(const std::string& desktop) {
    for (const HostRow& row : rows)
        if (row.name && desktop == row.name) return true;
    return false;
}

const HostRow& chosenRow(const DesktopOptions& options) {
    const HostRow* named = nullptr;
    for (const HostRow& row : rows)
        if (row.name && options.desktop == row.name) named = &row;
    for (const HostRow& row : rows) {
        if ((!row.name || !named) ? row.wanted(options) : &row == named) return row;
    }
    return rows[std::size(rows) - 1];
}

bool makeChosenHost(const DesktopOptions& options, std::string& problem, int& endStatus) {
    MadeHost made = chosenRow(options).make(options);
    if (!made.host) {
        problem = made.problem;
        endStatus = made.endStatus;
        return false;
    }
    chosen = made.host.release();
    return true;
}

}  // namespace entry

// Asked for only once main has made it.
Host& host() { return *entry::chosen; }

}  // namespace platform
