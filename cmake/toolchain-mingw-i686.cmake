# Cross-compiles the library as a 32-bit Windows DLL with Debian's mingw-w64
# compilers (packages g++-mingw-w64-i686 and binutils-mingw-w64-i686):
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR x86)
set(OSTREL_MINGW_PREFIX i686-w64-mingw32)
set(OSTREL_MINGW_PACKAGE g++-mingw-w64-i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-toolchain.cmake)
