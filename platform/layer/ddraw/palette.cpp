#include "platform/layer/common/tracing.h"
#include "platform/layer/ddraw/objects.h"

namespace platform::ddraw {

ULONG PaletteObject::Release() {
    Call call;
    call.name = "Release";
    call.device = display;
    call.object = ObjectKind::palette;
    trace::TracedCall traced(std::move(call));
    if (dead) {
        traced.problem("Release of a palette that is already gone");
        return traced.value(ULONG{0});
    }
    if (--references == 0) die();
    return traced.value(references);
}

void PaletteObject::die() { dead = true; }

}  // namespace platform::ddraw
