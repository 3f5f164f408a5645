// The desktop saver's choice of host: which row of the table the
// environment and the daemon's window arguments choose.
#include "platform/entry/host_table.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::entry {
namespace {

std::string nameOf(const HostRow& row) { return row.name ? row.name : "daemon's window"; }

TEST(HostTable, TheDaemonsWindowThenWaylandThenX) {
    struct Case {
        const char* what;
        DesktopOptions options;
        const char* host;
    };
    auto with = [](auto change) {
        DesktopOptions options;
        change(options);
        return options;
    };
    const Case cases[] = {
        {"nothing set", {}, "x11"},
        {"DISPLAY", with([](auto& o) { o.xDisplay = ":0"; }), "x11"},
        {"WAYLAND_DISPLAY", with([](auto& o) { o.waylandDisplay = "wayland-1"; }), "wayland"},
        {"both", with([](auto& o) { o.xDisplay = ":0", o.waylandDisplay = "wayland-1"; }),
         "wayland"},
        {"both, MAREVO_DESKTOP=x11", with([](auto& o) {
             o.xDisplay = ":0", o.waylandDisplay = "wayland-1", o.desktop = "x11";
         }),
         "x11"},
        {"WAYLAND_SOCKET", with([](auto& o) { o.waylandSocket = "3"; }), "wayland"},
        {"WAYLAND_SOCKET and DISPLAY",
         with([](auto& o) { o.waylandSocket = "3", o.xDisplay = ":0"; }), "wayland"},
        {"MAREVO_DESKTOP=wayland alone", with([](auto& o) { o.desktop = "wayland"; }), "wayland"},
        {"--window-id on Wayland", with([](auto& o) {
             o.waylandDisplay = "wayland-1", o.xDisplay = ":0", o.window = 0x60000Au;
         }),
         "daemon's window"},
        {"--root, MAREVO_DESKTOP=x11",
         with([](auto& o) { o.rootWindow = true, o.desktop = "x11"; }), "daemon's window"},
        {"--root, MAREVO_DESKTOP=wayland",
         with([](auto& o) { o.rootWindow = true, o.desktop = "wayland"; }), "daemon's window"},
    };
    for (const Case& c : cases) EXPECT_EQ(nameOf(chosenRow(c.options)), c.host) << c.what;
}

}  // namespace
}  // namespace platform::entry
