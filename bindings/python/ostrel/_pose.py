"""A marker's pose from its corners and the camera."""

import ctypes

import numpy as np

from . import _c_types as c
from . import _library
from ._records import Camera, Pose


def _corner_array(points, name):
    points = np.asarray(points, dtype=np.float64)
    if points.shape != (4, 2):
        raise ValueError(f"marker.{name} must be 4 x 2 corners, not shape {points.shape}")
    return points


def _marker_record(marker):
    record = c.Marker()
    for name in ("outer", "inner"):
        points = _corner_array(getattr(marker, name), name)
        row = getattr(record, name)
        for i in range(4):
            row[i][0], row[i][1] = points[i]
    record.score = float(getattr(marker, "score", 1.0))
    record.id = int(getattr(marker, "id", -1))
    return record


def _camera_record(camera):
    if not isinstance(camera, Camera):
        raise TypeError(f"camera must be an ostrel.Camera, not {type(camera).__name__}")
    return c.Camera(camera.fx, camera.fy, camera.cx, camera.cy, (ctypes.c_double * 5)(*camera.distortion))


def estimate_pose(marker, camera, side):
    """The Pose of `marker` (a Marker from find_markers) seen by `camera`, or None
    when no pose fits its corners.

    `side` is the printed ring's outer side, in the unit the translation is
    wanted in. The pose maps marker coordinates to camera coordinates, with
    outer corner i at O_i: O_0 = (-s/2, -s/2, 0), O_1 = (-s/2, +s/2, 0),
    O_2 = (+s/2, +s/2, 0), O_3 = (+s/2, -s/2, 0) for s = side.
    """
    lib = _library.load()
    record = _marker_record(marker)
    camera_record = _camera_record(camera)
    pose = c.Pose()
    found = lib.ostrel_estimate_pose(ctypes.byref(record), ctypes.byref(camera_record), float(side), ctypes.byref(pose))
    lib.check(found, "ostrel_estimate_pose")
    if found != 1:
        return None
    rotation = np.array(pose.rotation[:], dtype=np.float64).reshape(3, 3)
    translation = np.array(pose.translation[:], dtype=np.float64)
    return Pose(rotation=rotation, translation=translation, reprojection_error=float(pose.reprojection_error))
