# Cross-compiles the library as a 64-bit Windows DLL with Debian's mingw-w64
# compilers (packages g++-mingw-w64-x86-64-win32 and
# binutils-mingw-w64-x86-64), for 64-bit hosts such as the Unity editor:
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake
#
# As in the 32-bit build, the win32 thread variant is taken: the library
# starts no threads, and this variant needs no threading runtime DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(OSTREL_MINGW_PREFIX x86_64-w64-mingw32)

find_program(OSTREL_MINGW_CC NAMES ${OSTREL_MINGW_PREFIX}-gcc-win32 ${OSTREL_MINGW_PREFIX}-gcc)
find_program(OSTREL_MINGW_CXX NAMES ${OSTREL_MINGW_PREFIX}-g++-win32 ${OSTREL_MINGW_PREFIX}-g++)
find_program(OSTREL_MINGW_RC NAMES ${OSTREL_MINGW_PREFIX}-windres)
if(NOT OSTREL_MINGW_CC OR NOT OSTREL_MINGW_CXX)
  message(FATAL_ERROR
    "The 64-bit mingw-w64 compilers (${OSTREL_MINGW_PREFIX}-gcc, -g++) were not found; "
    "install the Debian package g++-mingw-w64-x86-64-win32.")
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
