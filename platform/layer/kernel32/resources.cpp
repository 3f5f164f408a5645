// The program's one resource: the image compiled into it, RT_RCDATA 102.
#include "platform/layer/common/names.h"
#include "platform/layer/common/tracing.h"
#include "platform/layer/kernel32/module.h"
#include "resources/embedded_image.h"
#include "resources/resource_ids.h"

#include <cstring>
#include <string>

using namespace platform;

namespace {

// As with the module handle, only the address counts: it is the one HRSRC that LoadResource and
// SizeofResource accept.
int imageToken = 0;
HRSRC imageResource() { return reinterpret_cast<HRSRC>(&imageToken); }

std::uintptr_t asNumber(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name); }

// A resource is named by number (MAKEINTRESOURCE) or by the text "#number".
bool names(LPCSTR name, unsigned number) {
    if (!name) return false;
    // This test must come before name[0] is read: a value below 0x10000 is a number in pointer
    // form, and reading memory through it would crash.
    if (asNumber(name) < 0x10000) return asNumber(name) == number;
    // The digits are compared as text, so "#102" matches 102 but "#0102" does not.
    return name[0] == '#' && std::to_string(number) == name + 1;
}

// A null module stands for the program itself, so it is accepted along with the handle from
// GetModuleHandleA(nullptr).
bool isOurModule(HMODULE module) { return !module || module == kernel32::programModule(); }

}  // namespace

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    trace::TracedCall traced(
        {.name = "FindResourceA", .text = nameText(name), .caption = nameText(type)});
    if (traced.refused()) return traced.value(HRSRC{nullptr});
    // RT_RCDATA is itself a number in pointer form. Turning it back into a number lets the type be
    // given either way too, as RT_RCDATA or as "#10".
    const bool found = isOurModule(module) && names(name, IDR_MAREVO_IMAGE) &&
                       names(type, static_cast<unsigned>(asNumber(RT_RCDATA)));
    return traced.value(found ? imageResource() : HRSRC{nullptr});
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource) {
    trace::TracedCall traced({.name = "LoadResource"});
    if (traced.refused()) return traced.value(HGLOBAL{nullptr});
    if (!isOurModule(module) || resource != imageResource()) return traced.value(HGLOBAL{nullptr});
    // The handle is the address of the image itself, not of a copy. The cast only fits the HGLOBAL
    // type; the bytes are const and must not be written.
    return traced.value(static_cast<HGLOBAL>(const_cast<unsigned char*>(embeddedImage)));
}

LPVOID WINAPI LockResource(HGLOBAL resourceData) {
    trace::TracedCall traced({.name = "LockResource"});
    if (traced.refused()) return traced.value(LPVOID{nullptr});
    // LoadResource already gave the address of the data, so there is nothing to look up, and null
    // stays null.
    return traced.value(resourceData);
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource) {
    trace::TracedCall traced({.name = "SizeofResource"});
    if (!isOurModule(module) || resource != imageResource()) return traced.value(DWORD{0});
    return traced.value(static_cast<DWORD>(embeddedImageSize));
}
