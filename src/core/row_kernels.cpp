/*
 * Combines compile-time switches with one cached processor query to tell which row sets can run,
 * then picks the first available one in a fixed order of preference.
 */
#include "core/row_kernels.h"

namespace ostrel {

#if OSTREL_HAVE_AVX2_DISPATCH
bool hasAvx2() {
  static const bool has = [] {
    // Needed when the first call runs before the runtime's own constructors have filled in the
    // processor data.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

bool rowKernelsAvailable(RowKernels kernels) {
  switch (kernels) {
    case RowKernels::portable:
      return true;
    case RowKernels::sse2:
      return OSTREL_HAVE_SSE2 != 0;
    case RowKernels::avx2:
#if OSTREL_HAVE_AVX2_DISPATCH
      return hasAvx2();
#else
      return false;
#endif
    case RowKernels::wasmSimd:
      return OSTREL_HAVE_WASM_SIMD != 0;
  }
  return false;
}

RowKernels fastestRowKernels() {
  if (rowKernelsAvailable(RowKernels::wasmSimd)) return RowKernels::wasmSimd;
  if (rowKernelsAvailable(RowKernels::avx2)) return RowKernels::avx2;
  if (rowKernelsAvailable(RowKernels::sse2)) return RowKernels::sse2;
  return RowKernels::portable;
}

}  // namespace ostrel
