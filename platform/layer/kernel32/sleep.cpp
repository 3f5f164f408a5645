// Sleep: the thread gives up the processor for a while of the host's clock.
#include "platform/host/host.h"
#include "platform/layer/common/tracing.h"

void WINAPI Sleep(DWORD milliseconds) {
    platform::trace::TracedCall traced(
        {.name = "Sleep", .value = static_cast<std::intptr_t>(milliseconds)});
    if (traced.refused()) return;
    platform::host().sleep(milliseconds);
}
