#include "display/failure_report.h"

#include <cstdio>

LPCSTR failureCaption = nullptr;

void resetFailureReport() { failureCaption = nullptr; }

void reportFailure(HWND window, LPCSTR text) {
    char message[128];
    // The text is shown as it stands, never read as a format.
    std::snprintf(message, sizeof message, "%s", text);
    MessageBoxA(window, message, failureCaption, MB_OK);
    DestroyWindow(window);
}
