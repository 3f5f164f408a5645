/*
 * Numbers the layer's calls and reports them to one observer, at the start and at the end of each
 * TracedCall. The observer and the counter are shared by all calls and have no lock.
 */
#include "platform/layer/common/tracing.h"

namespace platform {
namespace {
CallObserver* observer = nullptr;
std::uint64_t nextSequence = 0;
}  // namespace

void setCallObserver(CallObserver* newObserver) { observer = newObserver; }

const char* objectKindName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::none:
            return "none";
        case ObjectKind::directDraw:
            return "DirectDraw";
        case ObjectKind::primarySurface:
            return "PrimarySurface";
        case ObjectKind::workSurface:
            return "WorkSurface";
        case ObjectKind::palette:
            return "Palette";
        case ObjectKind::window:
            return "Window";
    }
    return "?";
}

namespace trace {

TracedCall::TracedCall(Call call) : call_(std::move(call)) {
    // The number is used up even without an observer.
    call_.sequence = nextSequence++;
    if (observer) {
        injected_ = observer->callBegins(call_);
        // An injected result is stored in the call too, so callEnds sees it.
        if (injected_) {
            call_.injected = true;
            call_.result = *injected_;
        }
    }
}

// Runs after the return expression, so a result set there is included.
TracedCall::~TracedCall() {
    if (observer) observer->callEnds(call_);
}

void resetSequence() { nextSequence = 0; }

}  // namespace trace
}  // namespace platform
