/*
 * Prints the size of each static table and buffer of the effect, then their total.
 */
#include "bench/static_data.h"

#include "effect/effect_tables.h"
#include "effect/frame_renderer.h"
#include "effect/image_resource.h"
#include "effect/phase_cosines.h"

#include <cstddef>
#include <cstdio>

void reportStaticData() {
    struct Item {
        const char* name;
        std::size_t bytes;
    };
    // sizeof counts an array in full from its type, so the figures don't depend on whether the
    // tables have been built.
    const Item items[] = {
        {"LightMap", sizeof LightMap},
        {"rowPlane (both copies)", sizeof rowPlane},
        {"columnPlane", sizeof columnPlane},
        {"EvenPhaseCosines (build only)", sizeof EvenPhaseCosines},
        {"WarpedImageStorage (with guards)", sizeof WarpedImageStorage},
        {"Texture", sizeof Texture},
        {"a FrameBuffer (SharedFrame)", sizeof(FrameBuffer)},
    };
    std::size_t total = 0;
    std::printf("Static data of the effect (and one shared frame):\n");
    for (const Item& item : items) {
        std::printf("  %-34s %9zu bytes\n", item.name, item.bytes);
        total += item.bytes;
    }
    // Dividing by 1048576 turns bytes into MiB: 3145728 bytes print as 3.00. The limit is fixed
    // text, not compared with the total.
    std::printf("  %-34s %9zu bytes (%.2f MiB; limit 4 MiB)\n\n", "total", total,
                total / 1048576.0);
}
