// Presenting through the X server: the frame's colours go into a shared
// memory image of the frame's own size, and the X server's Render
// extension scales it onto the window (nearest pixel). This process then
// writes only the frame's pixels, not the window's; a desktop with a
// graphics card does the scaling there.
#pragma once

#include "platform/sdl/frame_scaler.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

struct _XDisplay;

namespace platform::x11 {

using sdl::Area;

class ServerScaledWindow {
public:
    // Null when the window is not on a local X server with shared memory
    // images and Render at 24 bits per pixel; the caller then scales itself.
    static std::unique_ptr<ServerScaledWindow> attach(SDL_Window* window);
    // The same for any X window, SDL's or another program's (a saver
    // daemon's); nothing about the window itself is changed.
    static std::unique_ptr<ServerScaledWindow> attach(_XDisplay* display, unsigned long window);
    ~ServerScaledWindow();
    ServerScaledWindow(const ServerScaledWindow&) = delete;
    ServerScaledWindow& operator=(const ServerScaledWindow&) = delete;

    // The window pixel value of a colour.
    std::uint32_t pixelOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

    // Shows the frame's area `changed`, its indices through `colours`.
    // `remembered` holds the indices shown so far (rows `pitch` apart). With
    // `fresh`, the area's new indices come from there (rows `freshPitch`
    // apart): only those that differ from the remembered ones are converted
    // again, and remembered. With `whole`, the window is blackened first and
    // the area `shown` of `remembered` is shown instead. False when the X
    // server refused.
    bool draw(std::uint8_t* remembered, long pitch, int width, int height, Area changed,
              Area shown, bool whole, const std::array<std::uint32_t, 256>& colours,
              const std::uint8_t* fresh = nullptr, long freshPitch = 0);

private:
    struct State;
    explicit ServerScaledWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace platform::x11
