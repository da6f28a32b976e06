# What both Windows toolchain files share (toolchain-mingw-i686.cmake and
# toolchain-mingw-x86_64.cmake set OSTREL_MINGW_PREFIX, OSTREL_MINGW_PACKAGE
# and CMAKE_SYSTEM_PROCESSOR, then include this): Debian's mingw-w64
# compilers, the win32 thread variant first (the library starts no threads,
# and this variant needs no threading runtime DLL beside ostrel.dll), and
# the cross-compiler's root for libraries and headers.
set(CMAKE_SYSTEM_NAME Windows)

# Prefer the explicitly named win32 variant; fall back to whatever the plain
# names point to.
find_program(OSTREL_MINGW_CC NAMES ${OSTREL_MINGW_PREFIX}-gcc-win32 ${OSTREL_MINGW_PREFIX}-gcc)
find_program(OSTREL_MINGW_CXX NAMES ${OSTREL_MINGW_PREFIX}-g++-win32 ${OSTREL_MINGW_PREFIX}-g++)
find_program(OSTREL_MINGW_RC NAMES ${OSTREL_MINGW_PREFIX}-windres)
if(NOT OSTREL_MINGW_CC OR NOT OSTREL_MINGW_CXX)
  message(FATAL_ERROR
    "The mingw-w64 compilers (${OSTREL_MINGW_PREFIX}-gcc, -g++) were not found; "
    "install the Debian package ${OSTREL_MINGW_PACKAGE}.")
endif()
set(CMAKE_C_COMPILER ${OSTREL_MINGW_CC})
set(CMAKE_CXX_COMPILER ${OSTREL_MINGW_CXX})
if(OSTREL_MINGW_RC)
  set(CMAKE_RC_COMPILER ${OSTREL_MINGW_RC})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${OSTREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
