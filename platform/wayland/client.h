// The saver as one client of a Wayland compositor: the one object that
// owns the connection, the globals, the outputs, the seats, the saver's
// surfaces and each display's frame. Each part it owns points back only to
// what its events reach (screens to their ScreenLinks, seats to their
// Seats); the registry's listener, here, ties outputs and seats to the
// surfaces, so that no two of these files call each other.
#pragma once

#include "platform/host/host.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/desktop_hold.h"
#include "platform/wayland/display_contents.h"
#include "platform/wayland/globals.h"
#include "platform/wayland/outputs.h"
#include "platform/wayland/screens.h"
#include "platform/wayland/seats.h"
#include "platform/wayland/settings.h"

#include <memory>
#include <string>

namespace platform::wayland {

class Client {
public:
    // Connects and learns the compositor's globals, outputs and seats,
    // fixing the layer's displays. Null, after one line on stderr, where
    // there is none to reach or it does not answer within a few seconds; a
    // compositor that lacks what every frame needs ends the program.
    static std::unique_ptr<Client> connect(const Settings& settings);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    int displayCount() const { return outputs_.displayCount(); }
    DisplayMode modeOfDisplay(int display) const { return outputs_.modeOfDisplay(display); }

    void openScreen(int display, const std::string& title);
    void closeScreen(int display);
    void closeAllScreens();

    // Takes the display's frame and hands what changed to every surface
    // that shows it and can take it now; returns whether any frame reached
    // the compositor.
    bool present(int display, const DisplayFrame& frame);
    void readFrame(int display, const RECT& area, BYTE* pixels, LONG pitch) const {
        contents_.read(display, area, pixels, pitch);
    }
    bool readyForFrame(int display) const { return screens_.readyForFrame(display); }

    // Handles the compositor's events, waiting up to `timeoutMs` (-1: no
    // limit) for one, and less where the desktop's hold is lost: a close
    // signal, or the hold not back in time, asks the program to close.
    void dispatch(int timeoutMs);

private:
    Client(std::unique_ptr<Connection> connection, Scaling scaling);
    static void globalAdded(void* data, wl_registry*, std::uint32_t global, const char* interface,
                            std::uint32_t version);
    static void globalRemoved(void* data, wl_registry*, std::uint32_t global);
    bool compositorScales() const;
    void closeWhere(const std::function<bool(const Screen&)>& condition);

    std::unique_ptr<Connection> connection_;
    wl_registry* registry_ = nullptr;
    Globals globals_;
    Scaling scaling_;
    DisplayContents contents_;
    DesktopHold hold_;
    Outputs outputs_;
    ScreenLinks links_;
    Screens screens_;
    Seats seats_;
};

}  // namespace platform::wayland
