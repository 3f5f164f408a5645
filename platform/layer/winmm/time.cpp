/*
 * Answers the multimedia timer's millisecond count from the host's clock, tracing each call.
 */
#include "platform/host/host.h"
#include "platform/layer/common/tracing.h"

DWORD WINAPI timeGetTime() {
    platform::trace::TracedCall traced({.name = "timeGetTime"});
    return traced.value(platform::host().milliseconds());
}
