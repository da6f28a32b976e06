"""Detector objects: one ostrel_detector each, with its lifetime and its lock."""

import ctypes
import threading
import warnings
import weakref

import numpy as np

from . import _c_types as c
from . import _frames, _library
from ._records import Corners, Marker, Report

_INT32_P = ctypes.POINTER(ctypes.c_int32)
DEFAULT_CAPACITY = 16


def _destroy(lib, handle):
    lib.ostrel_detector_destroy(handle)


class Detector:
    """Finds markers in frames of any size and layout, one after another.

    A Detector owns its working buffers: it grows them for a frame larger
    than any before and then reuses them, so keep one per camera or stream.
    Any number of Detectors may exist at once, and distinct Detectors run in
    distinct threads at the same time (the library is called without holding
    the interpreter's lock). Calls on one Detector from several threads are
    taken one at a time.

    Frames are uint8 numpy arrays, (height, width) for grey or
    (height, width, channels); `format` is "rgb", "bgr" (OpenCV's frames),
    "rgba", "bgra" or "gray", and by default follows the channel count (1:
    gray, 3: rgb, 4: rgba). Slices and views are read in place without a
    copy as long as each row's pixels lie side by side; other layouts raise
    ValueError.

    close() (or leaving a `with` block) frees the buffers at once; a Detector
    that is dropped unclosed frees them when it is collected.
    """

    def __init__(self):
        self._lib = _library.load()
        handle = self._lib.ostrel_detector_create()
        if not handle:
            raise MemoryError("ostrel_detector_create: out of memory")
        self._handle = handle
        self._lock = threading.Lock()
        self._finalizer = weakref.finalize(self, _destroy, self._lib, handle)

    @property
    def closed(self):
        return self._handle is None

    @property
    def memory(self):
        """Bytes the detector holds now (0 once closed)."""
        with self._lock:
            return 0 if self._handle is None else int(self._lib.ostrel_detector_memory(self._handle))

    def _open_handle(self):
        if self._handle is None:
            raise RuntimeError("this ostrel.Detector is closed")
        return self._handle

    def find_pattern(self, frame, format=None):
        """findPattern's answer on `frame`: its Corners, or None when there is no marker."""
        image = _frames.image_of(frame, format)
        xs = np.zeros(8, dtype=np.int32)
        ys = np.zeros(8, dtype=np.int32)
        with self._lock:
            found = self._lib.ostrel_find_pattern(
                self._open_handle(), ctypes.byref(image), xs.ctypes.data_as(_INT32_P), ys.ctypes.data_as(_INT32_P)
            )
        self._lib.check(found, "ostrel_find_pattern")
        if found != 1:
            return None
        points = np.stack([xs, ys], axis=1)
        return Corners(outer=points[:4].copy(), inner=points[4:].copy())

    def detect(self, frame, format=None, *, min_score=None, work_budget=None, capacity=DEFAULT_CAPACITY):
        """Every validated marker in `frame`, best first: a list of up to `capacity` Markers.

        min_score (0..1) and work_budget (work units: n > 0 at most n, 0 no
        limit, -n n units per pixel of the frame; the library's default is
        -10) replace the library's defaults; `report` then says what the
        search did.
        """
        image = _frames.image_of(frame, format)
        options = c.Options()
        self._lib.ostrel_options_init(ctypes.byref(options))
        if min_score is not None:
            options.min_score = float(min_score)
        if work_budget is not None:
            if isinstance(work_budget, bool) or not isinstance(work_budget, (int, np.integer)):
                raise TypeError(f"work_budget must be an integer, not {type(work_budget).__name__}")
            if not -(2**63) <= work_budget < 2**63:
                raise ValueError(
                    "work_budget must be a 64-bit integer (n > 0: work units, 0: no limit, "
                    f"-n: n units per pixel), not {work_budget}"
                )
            options.work_budget = int(work_budget)
        if isinstance(capacity, bool) or not isinstance(capacity, (int, np.integer)) or not 0 <= capacity < 2**31:
            raise ValueError(f"capacity must be a whole number from 0 to 2**31 - 1, not {capacity!r}")
        markers = (c.Marker * max(int(capacity), 1))()
        with self._lock:
            count = self._lib.ostrel_detect(
                self._open_handle(), ctypes.byref(image), ctypes.byref(options), markers, int(capacity)
            )
        self._lib.check(count, "ostrel_detect")
        return [_marker_of(markers[i]) for i in range(count)]

    def find_markers(self, frame, format=None, *, min_score=None, work_budget=None, capacity=DEFAULT_CAPACITY):
        """Deprecated name of detect, kept for one release."""
        _warn_find_markers()
        return self.detect(frame, format, min_score=min_score, work_budget=work_budget, capacity=capacity)

    @property
    def report(self):
        """The Report of the last detect call (all zero before the first)."""
        report = c.DetectReport()
        with self._lock:
            self._lib.check(self._lib.ostrel_detector_report(self._open_handle(), ctypes.byref(report)), "ostrel_detector_report")
        return Report(bool(report.budget_spent), report.candidates, report.found, report.work)

    def close(self):
        """Frees the detector's buffers; further calls raise RuntimeError. Idempotent."""
        with self._lock:
            self._handle = None
            self._finalizer()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


def _warn_find_markers():
    warnings.warn(
        "ostrel: find_markers is now called detect (the validated markers); find_markers goes in the next release",
        DeprecationWarning,
        stacklevel=3,
    )


def _marker_of(record):
    outer = np.ctypeslib.as_array(record.outer).astype(np.float32, copy=True)
    inner = np.ctypeslib.as_array(record.inner).astype(np.float32, copy=True)
    return Marker(outer=outer, inner=inner, score=float(record.score), id=int(record.id))
