"""Finding and loading the shared library, and declaring its C functions."""

import ctypes
import ctypes.util
import os
import pathlib
import threading

from . import _c_types as c

_PACKAGE_DIR = pathlib.Path(__file__).resolve().parent
# bindings/python/ostrel -> the source tree's root, where build/ lives.
_SOURCE_ROOT = _PACKAGE_DIR.parents[2]
_NAMES = ("libostrel.so", "libostrel.so.0", "libostrel.dylib", "ostrel.dll")

_INT32_P = ctypes.POINTER(ctypes.c_int32)
_DETECTOR_P = ctypes.c_void_p  # an opaque ostrel_detector *

# name: (result type, argument types)
_SIGNATURES = {
    "initOstrel": (None, (ctypes.c_int32, ctypes.c_int32)),
    "findPattern": (ctypes.c_int32, (_INT32_P, _INT32_P, ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32)),
    "finishOstrel": (None, ()),
    "ostrel_detector_create": (_DETECTOR_P, ()),
    "ostrel_detector_destroy": (None, (_DETECTOR_P,)),
    "ostrel_detector_memory": (ctypes.c_int64, (_DETECTOR_P,)),
    "ostrel_find_pattern": (ctypes.c_int32, (_DETECTOR_P, ctypes.POINTER(c.Image), _INT32_P, _INT32_P)),
    "ostrel_error_string": (ctypes.c_char_p, (ctypes.c_int32,)),
    "ostrel_options_init": (None, (ctypes.POINTER(c.Options),)),
    "ostrel_detect": (
        ctypes.c_int32,
        (_DETECTOR_P, ctypes.POINTER(c.Image), ctypes.POINTER(c.Options), ctypes.POINTER(c.Marker), ctypes.c_int32),
    ),
    "ostrel_detector_report": (ctypes.c_int32, (_DETECTOR_P, ctypes.POINTER(c.DetectReport))),
    "ostrel_estimate_pose": (
        ctypes.c_int32,
        (ctypes.POINTER(c.Marker), ctypes.POINTER(c.Camera), ctypes.c_double, ctypes.POINTER(c.Pose)),
    ),
    "ostrel_estimate_board_pose": (
        ctypes.c_int32,
        (
            ctypes.POINTER(c.Marker),
            ctypes.c_int32,
            ctypes.POINTER(c.BoardMarker),
            ctypes.c_int32,
            ctypes.POINTER(c.Camera),
            ctypes.POINTER(c.Pose),
        ),
    ),
}


def candidates():
    """Where the library is looked for, in order (OSTREL_LIBRARY aside)."""
    for folder in (_PACKAGE_DIR, _SOURCE_ROOT / "build" / "src"):
        for name in _NAMES:
            yield folder / name


def find_library():
    """The path of the shared library to load.

    OSTREL_LIBRARY names the file outright; otherwise the library is taken
    from next to this package (where pip install puts it), then from the
    source tree's build/src, then from the system's library path.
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
        "pip install ./bindings/python, or build it (cmake -S . -B build && "
        "cmake --build build)"
    )


class Library:
    """The loaded library; each C function is an attribute with its types declared.

    A function the loaded file lacks (a library built from older sources)
    raises OSError when it is first used, not when the library is loaded, so
    that the functions it has keep working.
    """

    def __init__(self, path):
        self.path = path
        self._cdll = ctypes.CDLL(path)

    def __getattr__(self, name):
        if name not in _SIGNATURES:
            raise AttributeError(name)
        try:
            function = getattr(self._cdll, name)
        except AttributeError:
            raise OSError(f"the ostrel library {self.path} has no function {name}; it was built from older sources") from None
        function.restype, function.argtypes = _SIGNATURES[name]
        setattr(self, name, function)
        return function

    def error_text(self, code):
        """The library's sentence for a result code."""
        return self.ostrel_error_string(code).decode("utf-8", "replace")

    def check(self, code, call):
        """Raises the Python exception for a negative result code, else returns the code."""
        if code >= 0:
            return code
        text = f"{call}: {self.error_text(code)} (code {code})"
        if code == c.ERROR_NO_MEMORY:
            raise MemoryError(text)
        raise ValueError(text)


_loaded = None
_loading = threading.Lock()


def load():
    """The library, loaded once per process (from any thread)."""
    global _loaded
    with _loading:
        if _loaded is None:
            _loaded = Library(find_library())
        return _loaded
