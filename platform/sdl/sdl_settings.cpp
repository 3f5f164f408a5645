/*
 * Holds one process-wide copy of the settings, at its defaults until useSettings replaces it.
 */
#include "platform/sdl/sdl_settings.h"

namespace platform::sdl {
namespace {

SdlSettings current;

}  // namespace

void useSettings(const SdlSettings& settings) { current = settings; }

const SdlSettings& sdlSettings() { return current; }

}  // namespace platform::sdl
