# Compiler settings shared by every target of the project.
#
# Results must be identical on every build, so floating point is never
# contracted into fused multiply-adds and never relaxed; on 32-bit x86 doubles
# go through SSE2, because x87 extended precision changes truncations.

add_library(ostrel_flags INTERFACE)
if(MSVC)
  target_compile_options(ostrel_flags INTERFACE /W4 /WX /fp:precise)
else()
  target_compile_options(ostrel_flags INTERFACE
    -Wall -Wextra -Wpedantic -Werror
    -ffp-contract=off -fno-fast-math)
  # (Emscripten names its target x86 too, but computes doubles in WebAssembly.)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" AND NOT EMSCRIPTEN)
    target_compile_options(ostrel_flags INTERFACE -msse2 -mfpmath=sse)
  endif()
endif()

# WebAssembly: the SSE2 filter rows compile to 128-bit WebAssembly SIMD
# through Emscripten's SSE2 headers (integer lanes only, so the answers stay
# those of the portable rows); without it the portable rows run.
if(EMSCRIPTEN)
  # The C functions catch what the library throws (memory exhaustion above
  # all) and answer with a code; Emscripten ignores exceptions unless told,
  # and a throw would then abort the whole module. WebAssembly's own
  # exception handling costs nothing until something is thrown.
  target_compile_options(ostrel_flags INTERFACE -fwasm-exceptions)
  target_link_options(ostrel_flags INTERFACE -fwasm-exceptions)
  option(OSTREL_WASM_SIMD "WebAssembly build: run the SSE2 filter rows on WebAssembly SIMD" ON)
  if(OSTREL_WASM_SIMD)
    target_compile_options(ostrel_flags INTERFACE -msimd128 -msse2)
    target_link_options(ostrel_flags INTERFACE -msimd128)
    # The grey and smoothing rows written for WebAssembly SIMD; OFF runs the
    # SSE2 ones there too (for timing the two, scripts/web_bench.sh).
    option(OSTREL_WASM_ROWS "WebAssembly build: grey and smoothing rows of its own" ON)
    if(NOT OSTREL_WASM_ROWS)
      target_compile_definitions(ostrel_flags INTERFACE OSTREL_NO_WASM_ROWS)
    endif()
  endif()
endif()

# x86-64: the AVX2 filter rows, chosen at run time where the processor has
# them; OFF leaves them out, so that the SSE2 rows can be timed on such a
# processor (scripts/web_bench.sh sets them beside the WebAssembly rows).
option(OSTREL_AVX2 "x86-64: build the AVX2 filter rows (chosen at run time)" ON)
if(NOT OSTREL_AVX2)
  target_compile_definitions(ostrel_flags INTERFACE OSTREL_NO_AVX2)
endif()

if(OSTREL_SANITIZE)
  target_compile_options(ostrel_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(ostrel_flags INTERFACE -fsanitize=address,undefined)
endif()

# Detectors used from several threads at once are checked under
# ThreadSanitizer in a build of their own.
if(OSTREL_SANITIZE_THREAD)
  target_compile_options(ostrel_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(ostrel_flags INTERFACE -fsanitize=thread)
endif()
