#include "effect/row_passes.h"

bool avx2RowsAvailable() {
    // May run before any constructor, when the renderer picks its passes.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
