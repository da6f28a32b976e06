"""Python binding of the Ostrel marker detector.

    import numpy as np
    import ostrel

    corners = ostrel.detect(frame)          # frame: H x W x 3 uint8 RGB array
    if corners is not None:
        outer, inner = corners              # each a 4 x 2 array of (x, y)

    with ostrel.Detector() as detector:     # for a stream of frames
        for frame in frames:
            corners = detector.detect(frame)

outer[0] is the marker's corner by its dot; the corners run counter-clockwise
on the image, and inner[i] is the inner corner that belongs to outer[i].

The library keeps process-wide working buffers, so only one Detector may be
open at a time in a process: opening a second raises RuntimeError until the
first is closed. Calls from several threads are serialised.
"""

import collections
import ctypes
import threading
import weakref

import numpy as np

from . import _library

__all__ = ["Corners", "Detector", "detect"]

Corners = collections.namedtuple("Corners", ["outer", "inner"])
Corners.__doc__ = "The marker's corners: outer and inner, each a 4 x 2 int32 array of (x, y)."

_INT32_P = ctypes.POINTER(ctypes.c_int32)
_LARGEST_SIDE = 65535
_LARGEST_FRAME_BYTES = 2**31 - 1

_lock = threading.RLock()  # one call into the library at a time
_lib = None
_open_detector = None  # weak reference to the Detector holding the library's state


def _holder():
    """The open Detector, if any."""
    detector = _open_detector() if _open_detector is not None else None
    return detector if detector is not None and not detector._closed else None


def _library_handle():
    global _lib
    if _lib is None:
        _lib = _library.load()
    return _lib


def _check_frame(frame):
    """Raises TypeError or ValueError unless `frame` is a frame the library takes."""
    if not isinstance(frame, np.ndarray):
        raise TypeError(f"frame must be a numpy array, not {type(frame).__name__}")
    if frame.dtype != np.uint8:
        raise TypeError(f"frame must have dtype uint8, not {frame.dtype}")
    if frame.ndim != 3 or frame.shape[2] != 3:
        raise ValueError(f"frame must have shape (height, width, 3), not {frame.shape}")
    height, width = frame.shape[0], frame.shape[1]
    if height < 1 or width < 1:
        raise ValueError(f"frame has no pixels: shape {frame.shape}")
    if height > _LARGEST_SIDE or width > _LARGEST_SIDE:
        raise ValueError(f"frame too large: {width} x {height}; at most 65535 pixels a side")
    if width * height * 3 > _LARGEST_FRAME_BYTES:
        raise ValueError(f"frame too large: {width} x {height}; at most 2**31 - 1 bytes")
    if not frame.flags["C_CONTIGUOUS"]:
        raise ValueError("frame must be C-contiguous; pass np.ascontiguousarray(frame)")


class Detector:
    """Finds the marker in frames, keeping the library set up between frames.

    The library is set up for the size of the first frame and set up afresh
    whenever a frame of another size comes. close() (or leaving a `with`
    block) releases it; only one Detector may be open at a time.
    """

    def __init__(self):
        global _open_detector
        with _lock:
            if _holder() is not None:
                raise RuntimeError(
                    "another ostrel.Detector is open; the library keeps process-wide "
                    "state, so close that one first"
                )
            self._lib = _library_handle()
            self._size = None
            self._closed = False
            _open_detector = weakref.ref(self)

    @property
    def size(self):
        """(width, height) the library is set up for, or None before the first frame."""
        return self._size

    @property
    def closed(self):
        return self._closed

    def detect(self, frame):
        """The marker's Corners in `frame` (H x W x 3 uint8, RGB), or None."""
        _check_frame(frame)
        height, width = int(frame.shape[0]), int(frame.shape[1])
        with _lock:
            if self._closed:
                raise RuntimeError("this ostrel.Detector is closed")
            if self._size != (width, height):
                if self._size is not None:
                    self._lib.finishOstrel()
                self._lib.initOstrel(width, height)
                self._size = (width, height)
            xs = np.zeros(8, dtype=np.int32)
            ys = np.zeros(8, dtype=np.int32)
            found = self._lib.findPattern(
                xs.ctypes.data_as(_INT32_P), ys.ctypes.data_as(_INT32_P), frame.ctypes.data, width, height
            )
        if found != 1:
            return None
        points = np.stack([xs, ys], axis=1)
        return Corners(outer=points[:4].copy(), inner=points[4:].copy())

    def close(self):
        """Releases the library's buffers; further detect() calls raise. Idempotent."""
        global _open_detector
        with _lock:
            if self._closed:
                return
            if self._size is not None:
                self._lib.finishOstrel()
            self._size = None
            self._closed = True
            if _holder() is None:
                _open_detector = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __del__(self):
        # A Detector dropped without close() must not keep others out.
        try:
            if not getattr(self, "_closed", True):
                self.close()
        except Exception:  # the interpreter may be shutting down
            pass


def detect(frame):
    """The marker's Corners in one frame, or None. Raises RuntimeError while a Detector is open."""
    _check_frame(frame)
    with Detector() as detector:
        return detector.detect(frame)
