// The WebAssembly SIMD row kernels against the portable ones, under Node
// (the native kernel tests cannot run them): grey of every colour in every
// colour layout against the grey rule, with random bytes in the unread
// places, and every kernel on random rows of every width up to a few
// vectors, so that every tail path runs. Prints the first difference and
// fails, or says what it checked.
//
//   node ostrel_wasm_rows_check.js
#include <cstdio>
#include <optional>
#include <vector>

#include "filters/filter_rows.h"
#include "filters/filter_rules.h"
#include "render.h"
#include "support/row_kernel_check.h"

#if OSTREL_HAVE_WASM_SIMD

namespace ostrel::web {
namespace {

int failures = 0;

// Grey of every colour in every layout and grey rows of every width, as
// the native tests check every row kernel set (support/row_kernel_check.h).
void checkGrey() {
  const std::optional<test::KernelDifference> d = test::firstGreyDifference<WasmRows>(17);
  if (!d) return;
  if (failures++ == 0)
    std::printf("FAILED: %s width %d at %d: the rule %llu, WebAssembly %llu\n", d->what.c_str(),
                d->width, d->column, d->portable, d->fast);
}

// Every kernel on random rows of every width, as the native tests compare
// the x86 sets (support/row_kernel_check.h).
void checkKernels() {
  const std::optional<test::KernelDifference> d = test::firstKernelDifference<WasmRows>();
  if (!d) return;
  if (failures++ == 0)
    std::printf("FAILED: %s width %d column %d: portable %llu, WebAssembly %llu\n", d->what.c_str(),
                d->width, d->column, d->portable, d->fast);
}

}  // namespace
}  // namespace ostrel::web

int main() {
  ostrel::web::checkGrey();
  ostrel::web::checkKernels();
  if (ostrel::web::failures != 0) return 1;
  std::printf(
      "WebAssembly rows equal the portable ones: grey of all 2^24 colours in 4 layouts (and "
      "packed RGB), grey rows of widths 1..150, smoothing, gradient, edge and packing at widths "
      "7..150\n");
  return 0;
}

#else

int main() {
  std::printf("FAILED: this build has no WebAssembly SIMD rows to check\n");
  return 1;
}

#endif
