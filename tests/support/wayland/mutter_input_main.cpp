// A keyboard and a pointer on mutter for the tests, through its remote
// desktop service on the session bus (mutter offers none of the wlroots
// input protocols). Run as the compositor's user, with its bus in
// DBUS_SESSION_BUS_ADDRESS. It makes both devices at once (mutter makes a
// device at its first event), says "ready", then reads one command a line
// from standard input and answers "ok" once mutter has taken it:
//   key CODE     press and release the Linux evdev key
//   move DX DY   move the pointer by that many pixels
// It ends at the end of its input; the devices go with its session.
#include <gio/gio.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr char serviceName[] = "org.gnome.Mutter.RemoteDesktop";
constexpr char sessionInterface[] = "org.gnome.Mutter.RemoteDesktop.Session";

// The reply, or nothing (with the reason on standard error).
GVariant* call(GDBusConnection* bus, const char* path, const char* interface, const char* method,
               GVariant* arguments) {
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_sync(bus, serviceName, path, interface, method, arguments, nullptr,
                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply == nullptr) {
        std::fprintf(stderr, "%s: %s\n", method, error->message);
        g_error_free(error);
    }
    return reply;
}

bool sent(GDBusConnection* bus, const std::string& session, const char* method,
          GVariant* arguments) {
    GVariant* reply = call(bus, session.c_str(), sessionInterface, method, arguments);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
}

bool key(GDBusConnection* bus, const std::string& session, unsigned code) {
    return sent(bus, session, "NotifyKeyboardKeycode", g_variant_new("(ub)", code, TRUE)) &&
           sent(bus, session, "NotifyKeyboardKeycode", g_variant_new("(ub)", code, FALSE));
}

bool move(GDBusConnection* bus, const std::string& session, double dx, double dy) {
    return sent(bus, session, "NotifyPointerMotionRelative", g_variant_new("(dd)", dx, dy));
}

}  // namespace

int main() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "no session bus: %s\n", error->message);
        return 1;
    }
    GVariant* created = call(bus, "/org/gnome/Mutter/RemoteDesktop",
                             "org.gnome.Mutter.RemoteDesktop", "CreateSession", nullptr);
    if (created == nullptr) return 1;
    const gchar* path = nullptr;
    g_variant_get(created, "(&o)", &path);
    const std::string session = path;
    g_variant_unref(created);
    // A key that nothing watches yet, and a move by nothing: both devices.
    if (!sent(bus, session, "Start", nullptr) || !key(bus, session, 57) ||
        !move(bus, session, 0, 0))
        return 1;
    std::cout << "ready" << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        bool done = false;
        if (unsigned code = 0; command == "key" && words >> code) {
            done = key(bus, session, code);
        } else if (int dx = 0, dy = 0; command == "move" && words >> dx >> dy) {
            done = move(bus, session, dx, dy);
        }
        std::cout << (done ? "ok" : "failed") << std::endl;
    }
    sent(bus, session, "Stop", nullptr);
    g_object_unref(bus);
    return 0;
}
