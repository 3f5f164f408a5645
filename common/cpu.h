// What the processor offers, for code that picks its vector version at run
// time. Header only: the effect and the platform share it and link nothing.
#pragma once

// Whether this processor runs AVX2 instructions. Safe before any
// constructor has run (the renderer picks its passes on first use).
inline bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
