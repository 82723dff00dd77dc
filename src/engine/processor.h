// What the processor running the program can do beyond the build's
// baseline, asked once: the engine's hot loops choose their faster forms
// by it at run time.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KELVANE_PROCESSOR_CHECKS 1

namespace kelvane::engine {

struct ProcessorFeatures {
    bool byteShuffles = false;  // SSSE3
    bool wideLanes = false;     // AVX2: 256-bit integer lanes
    bool bitCount = false;      // POPCNT
};

inline const ProcessorFeatures& Processor() {
    static const ProcessorFeatures features = [] {
        __builtin_cpu_init();
        return ProcessorFeatures{__builtin_cpu_supports("ssse3") != 0,
                                 __builtin_cpu_supports("avx2") != 0,
                                 __builtin_cpu_supports("popcnt") != 0};
    }();
    return features;
}

}  // namespace kelvane::engine
#endif
