#include "display/failure_report.h"

#include "display/device_set.h"

#include <cstdio>

LPCSTR failureCaption = nullptr;

void resetFailureReport() { failureCaption = nullptr; }

bool reportFailure(HWND window, LPCSTR text) {
    char message[128];
    // The text is shown as it stands, never read as a format.
    std::snprintf(message, sizeof message, "%s", text);
    releaseDevices();
    MessageBoxA(window, message, failureCaption, MB_OK);
    DestroyWindow(window);
    return false;
}
