/*
 * Builds the light map and warp planes for both renderers, then fills the texture from the
 * embedded image and binds it.
 */
#include "bench/bench_setup.h"

#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "effect/reference/reference_effect.h"
#include "resources/embedded_image.h"

void prepareEffect() {
    buildLightMap();
    buildWarpPlanes();
    referenceBuildLightMap();
    referenceBuildWarpPlanes();
    fillTexture(embeddedImage, Texture);
    bindTexture(Texture);
}
