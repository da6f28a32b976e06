"""Finding and loading the shared library, and declaring its three functions."""

import ctypes
import ctypes.util
import os
import pathlib

_PACKAGE_DIR = pathlib.Path(__file__).resolve().parent
# bindings/python/ostrel -> the source tree's root, where build/ lives.
_SOURCE_ROOT = _PACKAGE_DIR.parents[2]
_NAMES = ("libostrel.so", "libostrel.so.0", "libostrel.dylib", "ostrel.dll")


def candidates():
    """Where the library is looked for, in order (OSTREL_LIBRARY aside)."""
    for folder in (_PACKAGE_DIR, _SOURCE_ROOT / "build" / "src"):
        for name in _NAMES:
            yield folder / name


def find_library():
    """The path of the shared library to load.

    OSTREL_LIBRARY names the file outright; otherwise the library is taken
    from next to this package, then from the source tree's build/src, then
    from the system's library path.
    """
    explicit = os.environ.get("OSTREL_LIBRARY")
    if explicit:
        if not os.path.isfile(explicit):
            raise OSError(f"OSTREL_LIBRARY names {explicit!r}, which is not a file")
        return explicit
    for path in candidates():
        if path.is_file():
            return str(path)
    system = ctypes.util.find_library("ostrel")
    if system:
        return system
    raise OSError(
        "cannot find the ostrel shared library: set OSTREL_LIBRARY to its path, "
        "put it next to the ostrel package, or build it (cmake -S . -B build && "
        "cmake --build build)"
    )


def load():
    """The loaded library with the argument and result types of its functions."""
    lib = ctypes.CDLL(find_library())
    int32_p = ctypes.POINTER(ctypes.c_int32)
    lib.initOstrel.argtypes = (ctypes.c_int32, ctypes.c_int32)
    lib.initOstrel.restype = None
    lib.findPattern.argtypes = (int32_p, int32_p, ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32)
    lib.findPattern.restype = ctypes.c_int32
    lib.finishOstrel.argtypes = ()
    lib.finishOstrel.restype = None
    return lib
