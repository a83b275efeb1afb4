// Functions whose loops the compiler vectorises are compiled three times on x86-64, for
// AVX-512 (the x86-64-v4 level), for AVX2 and for the plain instruction set; the one the
// processor supports is chosen when the module loads. All compute the same results.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TINTORA_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define TINTORA_VECTOR_CLONES
#endif
