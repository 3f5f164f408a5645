#include "platform/host/host.h"
#include "platform/layer/common/tracing.h"

DWORD WINAPI timeGetTime() {
    platform::Call call;
    call.name = "timeGetTime";
    platform::trace::TracedCall traced(std::move(call));
    return traced.value(platform::host().milliseconds());
}
