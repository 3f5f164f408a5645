// How every layer call reaches the call observer: a TracedCall announces
// the call when it begins and reports it, results filled in, when it ends.
#pragma once

#include "platform/host/call_trace.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace platform::trace {

class TracedCall {
public:
    explicit TracedCall(Call call);
    ~TracedCall();
    TracedCall(const TracedCall&) = delete;
    TracedCall& operator=(const TracedCall&) = delete;

    Call& call() { return call_; }
    // The result the observer chose instead of running the call.
    const std::optional<HRESULT>& injected() const { return injected_; }

    HRESULT result(HRESULT result) {
        call_.result = result;
        return result;
    }
    template <typename T>
    T value(T value) {
        if constexpr (std::is_pointer_v<T>)
            call_.value = reinterpret_cast<std::intptr_t>(value);
        else
            call_.value = static_cast<std::intptr_t>(value);
        return value;
    }
    void problem(const char* text) { call_.problem = text; }

private:
    Call call_;
    std::optional<HRESULT> injected_;
};

// Starts the numbering again (a fresh desktop).
void resetSequence();

}  // namespace platform::trace
