// Which vector instructions the fast rows (of the filter chain and of the
// detection's frame passes) may use on this compiler. SSE2 is part of every
// x86-64 target and of the 32-bit x86 build (-msse2); every other target
// takes the portable rows. Which set runs is chosen once, at run time, by
// core/row_kernels.h.
#pragma once

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define OSTREL_HAVE_SSE2 1
#include <emmintrin.h>
#else
#define OSTREL_HAVE_SSE2 0
#endif

// AVX2 kernels exist beside the SSE2 ones on x86-64 with GCC or Clang, and
// run where the processor has AVX2 (chosen at run time). Windows builds leave
// them out: their compilers do not keep the 32-byte stack alignment. A build
// configured with OSTREL_AVX2=OFF (OSTREL_NO_AVX2) leaves them out too, to
// time the SSE2 rows on a processor that has AVX2.
#if OSTREL_HAVE_SSE2 && defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32) && \
    !defined(OSTREL_NO_AVX2)
#define OSTREL_HAVE_AVX2_DISPATCH 1
#else
#define OSTREL_HAVE_AVX2_DISPATCH 0
#endif

// WebAssembly SIMD (-msimd128): the grey and smoothing rows have kernels of
// their own there (WasmRows), since 16-bit high multiplies, which the SSE2
// rows divide with, take several WebAssembly instructions.
// A build configured with OSTREL_WASM_ROWS=OFF (OSTREL_NO_WASM_ROWS) runs
// the SSE2 rows everywhere, to time the two sets side by side.
#if defined(__wasm_simd128__) && OSTREL_HAVE_SSE2 && !defined(OSTREL_NO_WASM_ROWS)
#define OSTREL_HAVE_WASM_SIMD 1
#include <wasm_simd128.h>
#else
#define OSTREL_HAVE_WASM_SIMD 0
#endif
