// A window whose procedure records what reaches it, on a fresh simulated
// desktop.
#pragma once

#include "platform/platform.h"
#include "platform/sim/sim.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform_test {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// One list for the whole test program, since an inline function's static is shared between source
// files. It outlives each test, so it has to be cleared between them; the reference lets callers
// do that.
inline std::vector<Received>& received() {
    static std::vector<Received> messages;
    return messages;
}

// Recording comes before the default handling, so messages sent from within that handling are
// listed after the one that caused them.
inline LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    received().push_back(Received{window, message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

// Returns nullptr when the window cannot be created, including when its class was not registered.
// The caller checks.
inline HWND makeWindow(const char* name = "Test", int width = 1024, int height = 768) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = recordingProcedure;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, name, name, WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

inline std::vector<UINT> receivedMessages() {
    std::vector<UINT> messages;
    for (const Received& message : received()) messages.push_back(message.message);
    return messages;
}

class DesktopTest : public ::testing::Test {
protected:
    // A fixture that overrides this calls it first, because the reset would discard windows made
    // earlier.
    void SetUp() override {
        sim::reset();
        received().clear();
    }
};

}  // namespace platform_test
