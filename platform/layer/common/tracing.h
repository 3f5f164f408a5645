// How every layer call reaches the call observer: a TracedCall announces
// the call when it begins and reports it, results filled in, when it ends.
#pragma once

#include "platform/host/call_trace.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

// A call's optional rectangle: absent for a null pointer.
inline std::optional<RECT> rectOrNone(const RECT* rect) {
    return rect ? std::optional<RECT>(*rect) : std::nullopt;
}

}  // namespace platform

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
    // The observer made the call fail: calls without an HRESULT then fail in
    // their own way (FALSE, null, 0) and do nothing.
    bool refused() const { return injected_ && *injected_ != DD_OK; }
    // What a method of a layer object answers before it does anything: the
    // observer's result, or DDERR_INVALIDOBJECT (the misuse noted) when the
    // object is already released. Nothing when the method goes ahead.
    std::optional<HRESULT> answerBefore(bool released, const char* misuse) {
        if (injected_) return injected_;
        if (!released) return std::nullopt;
        problem(misuse);
        return result(DDERR_INVALIDOBJECT);
    }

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
