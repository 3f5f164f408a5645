// In the shell because here the effect meets the displays; the effect knows nothing of them.
#include "shell/load_image_resource.h"

#include "display/device_set.h"
#include "effect/image_resource.h"
#include "resources/resource_ids.h"

void loadImageResource() {
    // The image is part of the program: finding, loading and locking it
    // cannot fail in a program that was built at all.
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_MAREVO_IMAGE), RT_RCDATA);
    HGLOBAL loaded = LoadResource(nullptr, found);
    const auto* image = static_cast<const std::uint8_t*>(LockResource(loaded));

    // Each display's palette object takes its own copy of the entries, so
    // this one need not outlive the call.
    Palette palette;
    convertPalette(image, palette);
    installPalette(palette);
    fillTexture(image, Texture);
}
