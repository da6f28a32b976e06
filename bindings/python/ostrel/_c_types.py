"""The records of include/ostrel/detector.h, field for field, as ctypes structures."""

import ctypes

# Pixel formats (OSTREL_RGB8 ...), by the names the Python side takes.
FORMATS = {"rgb": 0, "bgr": 1, "rgba": 2, "bgra": 3, "gray": 4}
BYTES_PER_PIXEL = {"rgb": 3, "bgr": 3, "rgba": 4, "bgra": 4, "gray": 1}

# Result codes of the C functions.
OK = 0
ERROR_NO_MEMORY = -5


class Image(ctypes.Structure):
    _fields_ = [
        ("pixels", ctypes.c_void_p),
        ("width", ctypes.c_int32),
        ("height", ctypes.c_int32),
        ("stride", ctypes.c_int32),
        ("format", ctypes.c_int32),
    ]


class Options(ctypes.Structure):
    _fields_ = [("min_score", ctypes.c_float), ("work_budget", ctypes.c_int64)]


# The number of marker ids (OSTREL_MARKER_IDS).
MARKER_IDS = 256


class Marker(ctypes.Structure):
    _fields_ = [
        ("outer", (ctypes.c_float * 2) * 4),
        ("inner", (ctypes.c_float * 2) * 4),
        ("score", ctypes.c_float),
        ("id", ctypes.c_int32),
    ]


class DetectReport(ctypes.Structure):
    _fields_ = [
        ("budget_spent", ctypes.c_int32),
        ("candidates", ctypes.c_int32),
        ("found", ctypes.c_int32),
        ("work", ctypes.c_int64),
    ]


class Camera(ctypes.Structure):
    _fields_ = [
        ("fx", ctypes.c_double),
        ("fy", ctypes.c_double),
        ("cx", ctypes.c_double),
        ("cy", ctypes.c_double),
        ("distortion", ctypes.c_double * 5),
    ]


class BoardMarker(ctypes.Structure):
    _fields_ = [
        ("id", ctypes.c_int32),
        ("x", ctypes.c_double),
        ("y", ctypes.c_double),
        ("side", ctypes.c_double),
    ]


class Pose(ctypes.Structure):
    _fields_ = [
        ("rotation", ctypes.c_double * 9),
        ("translation", ctypes.c_double * 3),
        ("reprojection_error", ctypes.c_double),
    ]
