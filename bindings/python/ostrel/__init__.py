"""Python binding of the Ostrel marker detector.

    import numpy as np
    import ostrel

    markers = ostrel.detect(frame)                 # every validated marker, best first
    for marker in markers:
        print(marker.id, marker.score, marker.outer)   # its id (-1: unread), sub-pixel corners
        pose = ostrel.estimate_pose(marker, ostrel.Camera(fx, fy, cx, cy), side=0.1)

    markers = ostrel.detect(bgr, format="bgr")     # an OpenCV frame as it comes

    corners = ostrel.find_pattern(frame)           # findPattern's answer, or None
    if corners is not None:
        outer, inner = corners                     # each a 4 x 2 int32 array of (x, y)

    with ostrel.Detector() as detector:            # one per stream or per thread
        for frame in frames:
            markers = detector.detect(frame)

    board = ostrel.read_board("board.json")        # from ostrel-marker --board
    camera = ostrel.read_camera_file("calib.json") # from ostrel-calibrate --json
    pose = ostrel.estimate_board_pose(markers, board, camera)   # from all the board's markers

detect, as in the C, C# and JavaScript interfaces, is the validated
detection (ostrel_detect); find_pattern is findPattern's answer, bit for bit.
find_markers, the old name of detect, still works for one release and warns
(DeprecationWarning).

Frames are uint8 numpy arrays: (height, width) grey, or (height, width, 3 or
4) with format "rgb" (the default for 3 channels), "bgr", "rgba" (the default
for 4), "bgra" or "gray". Slices and views into larger arrays are read in
place, without a copy, when each row's pixels lie side by side (strides[1] is
the bytes per pixel, strides[2] is 1); any other layout raises ValueError.

outer[0] is the marker's corner by its dot; the corners run counter-clockwise
on the image, and inner[i] is the inner corner that belongs to outer[i].

The module-level functions use a detector of the calling thread's own, so
they are safe from any thread; Detector objects serve a stream of frames, and
distinct Detectors run in distinct threads at the same time.
"""

import threading

from ._detector import DEFAULT_CAPACITY, Detector, _warn_find_markers
from ._files import read_board, read_camera_file
from ._pose import estimate_board_pose, estimate_pose
from ._c_types import MARKER_IDS
from ._records import Board, BoardMarker, Camera, Corners, Marker, Pose, Report

__all__ = [
    "MARKER_IDS",
    "Board",
    "BoardMarker",
    "Camera",
    "Corners",
    "Detector",
    "Marker",
    "Pose",
    "Report",
    "detect",
    "estimate_board_pose",
    "estimate_pose",
    "find_pattern",
    "read_board",
    "read_camera_file",
]

_thread_detectors = threading.local()  # each thread's own Detector, freed with the thread


def _thread_detector():
    detector = getattr(_thread_detectors, "detector", None)
    if detector is None:
        detector = _thread_detectors.detector = Detector()
    return detector


def detect(frame, format=None, *, min_score=None, work_budget=None, capacity=DEFAULT_CAPACITY):
    """Every validated marker in one frame, best first. See Detector.detect."""
    return _thread_detector().detect(frame, format, min_score=min_score, work_budget=work_budget, capacity=capacity)


def find_pattern(frame, format=None):
    """findPattern's answer on one frame: its Corners, or None. See Detector.find_pattern."""
    return _thread_detector().find_pattern(frame, format)


def find_markers(frame, format=None, *, min_score=None, work_budget=None, capacity=DEFAULT_CAPACITY):
    """Deprecated name of detect, kept for one release."""
    _warn_find_markers()
    return _thread_detector().detect(frame, format, min_score=min_score, work_budget=work_budget, capacity=capacity)
