#include "platform/sdl/message_box.h"

#include "platform/desktop/say.h"

#include <SDL.h>

#include <cstdio>

namespace platform::sdl {
namespace {

// The icon bits of a message box's type.
constexpr UINT iconMask = 0xF0;
constexpr UINT iconHand = 0x10;
constexpr UINT iconExclamation = 0x30;

}  // namespace

int showMessageBox(const char* text, const char* caption, UINT type) {
    const char* shownText = text ? text : "";
    const char* shownCaption = caption ? caption : "";
    desktop::say("%s: %s", shownCaption, shownText);
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if ((type & iconMask) == iconHand) flags = SDL_MESSAGEBOX_ERROR;
    if ((type & iconMask) == iconExclamation) flags = SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(flags, shownCaption, shownText, nullptr);
    return IDOK;
}

}  // namespace platform::sdl
