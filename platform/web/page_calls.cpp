/*
 * Carries calls between the program and the page's JavaScript object. The EM_JS functions run at
 * once and return; the EM_ASYNC_JS ones suspend the C++ caller until a promise resolves, which
 * lets the browser run its own events meanwhile. The functions in the namespace wrap both kinds in
 * plain C++ types.
 */
#include "platform/web/page_calls.h"

#include <emscripten.h>

// Module.page is the object the page hands over when it starts the program.
// clang-format off
EM_JS(void, marevoTakePageEvent, (std::int32_t* fields), {
    const event = Module.page.takeEvent();
    HEAP32[fields >> 2] = event ? event[0] : 0;
    HEAP32[(fields >> 2) + 1] = event ? event[1] : 0;
    HEAP32[(fields >> 2) + 2] = event ? event[2] : 0;
});
EM_ASYNC_JS(void, marevoWaitForPageEvent, (), { await Module.page.nextEvent(); });
EM_ASYNC_JS(void, marevoWaitForAnimationFrame, (), { await Module.page.nextFrame(); });
EM_ASYNC_JS(void, marevoWaitMilliseconds, (std::uint32_t milliseconds), {
    await new Promise(resolve => setTimeout(resolve, milliseconds >>> 0));
});
// The page gets a view into the program's memory, not a copy: 640 x 480 spans 1,228,800 bytes from
// `rgba`. It must use or copy them before the program writes there again.
EM_JS(void, marevoShowPixels, (const std::uint8_t* rgba, std::int32_t width, std::int32_t height), {
    Module.page.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, marevoShowPointer, (bool visible), { Module.page.showPointer(!!visible); });
EM_JS(void, marevoShowMessage, (const char* caption, const char* text), {
    Module.page.message(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, marevoReportEnd, (int exitCode), { Module.page.ended(exitCode); });
// clang-format on

namespace platform::web {

// With no event waiting all three fields are zero, so the caller gets the kind whose value is 0.
PageEvent takePageEvent() {
    std::int32_t fields[3];
    marevoTakePageEvent(fields);
    return PageEvent{static_cast<PageEventKind>(fields[0]), fields[1], fields[2]};
}

void waitForPageEvent() { marevoWaitForPageEvent(); }
void waitForAnimationFrame() { marevoWaitForAnimationFrame(); }
void waitMilliseconds(std::uint32_t milliseconds) { marevoWaitMilliseconds(milliseconds); }

void showPixels(const std::uint8_t* rgba, std::int32_t width, std::int32_t height) {
    marevoShowPixels(rgba, width, height);
}

void showPointer(bool visible) { marevoShowPointer(visible); }

void showMessage(const char* caption, const char* text) {
    // Either may be null; the page then gets an empty string.
    marevoShowMessage(caption ? caption : "", text ? text : "");
}

double pageMilliseconds() { return emscripten_get_now(); }

void reportEnd(int exitCode) { marevoReportEnd(exitCode); }

}  // namespace platform::web
