// DirectDrawEnumerateExA and DirectDrawCreateEx: which displays there are,
// and a DirectDraw object for one of them.
#include "platform/host/layer_control.h"
#include "platform/layer/common/tracing.h"
#include "platform/layer/ddraw/displays.h"
#include "platform/layer/ddraw/objects.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

const IID IID_IDirectDraw7 = {
    0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

namespace {

// When false, enumeration ends after the primary entry, whatever flags the caller passed.
bool reportsGuids = true;
// Entry k reports the GUID of display guidOwners[k]; none listed: its own.
std::vector<int> guidOwners;

// With two displays and guidOwners {1}, entry 0 reports display 1's GUID and entry 1, past the end
// of the list, falls back to its own, so both carry the same GUID.
int guidOwnerOf(int display) {
    const auto entry = static_cast<std::size_t>(display);
    return entry < guidOwners.size() ? guidOwners[entry] : display;
}

bool sameIid(const IID& a, const IID& b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

}  // namespace

// A callback that cancels still yields DD_OK; cancelling only ends the enumeration early.
HRESULT WINAPI DirectDrawEnumerateExA(LPDDENUMCALLBACKEXA callback, LPVOID context, DWORD flags) {
    using namespace platform;
    trace::TracedCall traced({.name = "DirectDrawEnumerateExA", .flags = flags});
    if (traced.injected()) return *traced.injected();
    if (!callback) return traced.result(DDERR_INVALIDPARAMS);

    // Without a desktop there is no display driver to report.
    if (ddraw::displayCount() == 0) return traced.result(DD_OK);
    // The primary display driver comes first and carries no GUID.
    char primaryDescription[] = "Primary Display Driver";
    char primaryName[] = "display";
    if (callback(nullptr, primaryDescription, primaryName, context, nullptr) == DDENUMRET_CANCEL)
        return traced.result(DD_OK);
    if (!(flags & DDENUM_ATTACHEDSECONDARYDEVICES) || !reportsGuids) return traced.result(DD_OK);

    // Display 0 is reported a second time here, now with its GUID and monitor. The GUID and both
    // strings are locals of the loop body, so the callback must copy what it wants to keep.
    for (int display = 0; display < ddraw::displayCount(); ++display) {
        GUID guid = ddraw::deviceGuid(guidOwnerOf(display));
        char description[64];
        char name[32];
        std::snprintf(description, sizeof description, "Marevo Display %d", display + 1);
        std::snprintf(name, sizeof name, "\\\\.\\DISPLAY%d", display + 1);
        if (callback(&guid, description, name, context, ddraw::monitorOf(display)) ==
            DDENUMRET_CANCEL)
            break;
    }
    return traced.result(DD_OK);
}

HRESULT WINAPI DirectDrawCreateEx(GUID* guid, LPVOID* directDraw, REFIID iid, IUnknown* outer) {
    using namespace platform;
    // Worked out before the trace starts so that the record can name the display. A null GUID
    // picks display 0; -1 stands for an unknown GUID or no display at all, and is refused only
    // after the argument checks.
    const int display = guid ? ddraw::displayOfGuid(*guid) : (ddraw::displayCount() > 0 ? 0 : -1);
    trace::TracedCall traced(
        {.name = "DirectDrawCreateEx", .device = display, .object = ObjectKind::directDraw});
    if (traced.injected()) return *traced.injected();
    if (!directDraw || outer || !sameIid(iid, IID_IDirectDraw7))
        return traced.result(DDERR_INVALIDPARAMS);
    // The new object starts with one reference, which the caller gives back through Release; its
    // memory belongs to the registry.
    if (display < 0) return traced.result(DDERR_INVALIDDIRECTDRAWGUID);
    *directDraw = static_cast<IDirectDraw7*>(ddraw::newDirectDraw(display));
    return traced.result(DD_OK);
}

namespace platform::ddraw {
// Puts back both settings changed by the two setters below: GUIDs are reported, and each entry
// carries its own.
void resetEnumeration() {
    reportsGuids = true;
    guidOwners.clear();
}
}  // namespace platform::ddraw

void platform::setEnumerationReportsGuids(bool reports) { reportsGuids = reports; }
void platform::setEnumeratedGuids(std::vector<int> owners) { guidOwners = std::move(owners); }
