/*
 * Owns the DirectDraw, surface and palette objects, in one registry per kind. The new functions
 * hand out plain pointers, the find functions turn an interface pointer back into its object, and
 * the live functions skip dead ones. A released object stays in its registry, so a find can return
 * a dead object and the caller has to check. resetObjects() retires everything, after which no
 * find reaches the old objects.
 */
#include "platform/host/layer_control.h"
#include "platform/layer/ddraw/objects.h"

#include <memory>

namespace platform::ddraw {
namespace {

template <typename Object>
struct Registry {
    std::vector<std::unique_ptr<Object>> current;
    // Objects of earlier desktops: never freed, since a program may still
    // hold their pointers; they are all dead.
    std::vector<std::unique_ptr<Object>> retired;

    // The vector may grow and move its unique_ptrs, but the objects stay where they are, so the
    // returned pointer remains good.
    Object* add(std::unique_ptr<Object> object) {
        current.push_back(std::move(object));
        return current.back().get();
    }
    // Only compares addresses and never follows the given pointer, so a stale or foreign one
    // simply gives null.
    template <typename Interface>
    Object* find(Interface* pointer) {
        for (auto& object : current)
            if (static_cast<Interface*>(object.get()) == pointer) return object.get();
        return nullptr;
    }
    int live() const {
        int count = 0;
        for (auto& object : current) count += object->dead ? 0 : 1;
        return count;
    }
    // Sets the flag directly instead of calling die(), so no references are dropped and no display
    // state is touched.
    void retire() {
        for (auto& object : current) {
            object->dead = true;
            retired.push_back(std::move(object));
        }
        current.clear();
    }
};

Registry<DirectDrawObject> directDraws;
Registry<SurfaceObject> surfaces;
Registry<PaletteObject> palettes;
std::optional<LONG> requestedPitch;

}  // namespace

DirectDrawObject* newDirectDraw(int display) {
    return directDraws.add(std::make_unique<DirectDrawObject>(display));
}
SurfaceObject* newSurface() { return surfaces.add(std::make_unique<SurfaceObject>()); }
PaletteObject* newPalette() { return palettes.add(std::make_unique<PaletteObject>()); }

DirectDrawObject* findDirectDraw(IDirectDraw7* object) { return directDraws.find(object); }
SurfaceObject* findSurface(IDirectDrawSurface7* object) { return surfaces.find(object); }
PaletteObject* findPalette(IDirectDrawPalette* object) { return palettes.find(object); }

// The result is a separate list, so the caller can walk it while the registry changes.
std::vector<SurfaceObject*> liveSurfaces(int display) {
    std::vector<SurfaceObject*> result;
    for (auto& surface : surfaces.current)
        if (!surface->dead && surface->display == display) result.push_back(surface.get());
    return result;
}

std::vector<DirectDrawObject*> liveDirectDraws() {
    std::vector<DirectDrawObject*> result;
    for (auto& object : directDraws.current)
        if (!object->dead) result.push_back(object.get());
    return result;
}

LiveObjects countLiveObjects() {
    return LiveObjects{directDraws.live(), surfaces.live(), palettes.live(), 0};
}

std::optional<LONG> workSurfacePitch() { return requestedPitch; }

void resetObjects() {
    // Swapping with an empty vector gives the pixel memory back, which clear() need not do; it
    // matters because retired surfaces are kept.
    for (auto& surface : surfaces.current) std::vector<BYTE>().swap(surface->pixels);
    surfaces.retire();
    palettes.retire();
    directDraws.retire();
    requestedPitch.reset();
}

}  // namespace platform::ddraw

namespace platform {
void setWorkSurfacePitch(std::optional<LONG> pitch) { ddraw::requestedPitch = pitch; }
}  // namespace platform
