/* A stand-in for a DLL someone dropped beside Marevo.scr. Built as ddraw.dll
   and as winmm.dll; when a process loads it, DllMain leaves a marker file
   beside it (its own path with ".ran" added), which the tests look for. It
   exports the names the saver calls, so that a loader that binds it runs
   the saver on; they fail like a system without the real DLL. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        WCHAR path[MAX_PATH + 8];
        DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            lstrcatW(path, L".ran");
            HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
            if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
        }
    }
    return TRUE;
}

__declspec(dllexport) HRESULT WINAPI DirectDrawEnumerateExA(void* callback, void* context, DWORD flags) {
    (void)callback; (void)context; (void)flags;
    return E_FAIL;
}

__declspec(dllexport) HRESULT WINAPI DirectDrawCreateEx(void* guid, void** directDraw, const void* iid, void* outer) {
    (void)guid; (void)iid; (void)outer;
    if (directDraw) *directDraw = NULL;
    return E_FAIL;
}

__declspec(dllexport) DWORD WINAPI timeGetTime(void) { return GetTickCount(); }
