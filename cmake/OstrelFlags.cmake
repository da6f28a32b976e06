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
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
    target_compile_options(ostrel_flags INTERFACE -msse2 -mfpmath=sse)
  endif()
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
