/*
 * Ends a palette when its last reference goes, whether through Release or through a surface that
 * had it attached.
 */
#include "platform/layer/common/tracing.h"
#include "platform/layer/ddraw/objects.h"

namespace platform::ddraw {

ULONG PaletteObject::Release() {
    return releaseReference(*this,
                            {.name = "Release", .device = display, .object = ObjectKind::palette},
                            "Release of a palette that is already gone");
}

void PaletteObject::die() { dead = true; }

}  // namespace platform::ddraw
