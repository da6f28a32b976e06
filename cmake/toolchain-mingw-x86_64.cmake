# Cross-compiles the library as a 64-bit Windows DLL with Debian's mingw-w64
# compilers (packages g++-mingw-w64-x86-64-win32 and
# binutils-mingw-w64-x86-64), for 64-bit hosts such as the Unity editor:
#
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(OSTREL_MINGW_PREFIX x86_64-w64-mingw32)
set(OSTREL_MINGW_PACKAGE g++-mingw-w64-x86-64-win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
