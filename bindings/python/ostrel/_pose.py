"""A marker's pose from its corners and the camera."""

import ctypes

import numpy as np

from . import _c_types as c
from . import _library
from ._records import Board, BoardMarker, Camera, Pose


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


def _pose_of(pose):
    rotation = np.array(pose.rotation[:], dtype=np.float64).reshape(3, 3)
    translation = np.array(pose.translation[:], dtype=np.float64)
    return Pose(rotation=rotation, translation=translation, reprojection_error=float(pose.reprojection_error))


def _board_records(board):
    markers = board.markers if isinstance(board, Board) else board
    try:
        markers = [BoardMarker(*m) if not isinstance(m, BoardMarker) else m for m in markers]
    except TypeError:
        raise TypeError("board must be an ostrel.Board or a list of BoardMarker (id, x, y, side)") from None
    records = (c.BoardMarker * max(1, len(markers)))()
    for record, m in zip(records, markers):
        if int(m.id) != m.id:
            raise ValueError(f"a board marker's id must be a whole number, not {m.id!r}")
        record.id, record.x, record.y, record.side = int(m.id), float(m.x), float(m.y), float(m.side)
    return records, len(markers)


def estimate_board_pose(markers, board, camera):
    """The Pose of a printed board from every marker of `markers` (Markers from
    detect) whose id is on `board` (an ostrel.Board from read_board, or a list
    of BoardMarker), or None when none fits.

    The pose maps board coordinates to camera coordinates: the board's point
    (x, y) lies at rotation @ (x, y, 0) + translation, in the board's unit.
    Markers with id -1 or an id the board does not hold are ignored. Markers
    whose corners disagree with the rest (a marker read as an id the board
    places elsewhere) are left out: of the poses fitted to each marker alone
    and to all together, the one under which the median of the markers'
    reprojection errors is smallest keeps every marker within max(3 x that
    median, 1 pixel), refitted until the kept set no longer changes. A board
    with an id twice, a side not above 0 or a coordinate that is not finite
    raises ValueError.
    """
    lib = _library.load()
    markers = list(markers)
    records = (c.Marker * max(1, len(markers)))(*[_marker_record(m) for m in markers])
    board_records, board_count = _board_records(board)
    camera_record = _camera_record(camera)
    pose = c.Pose()
    found = lib.ostrel_estimate_board_pose(
        records, len(markers), board_records, board_count, ctypes.byref(camera_record), ctypes.byref(pose)
    )
    lib.check(found, "ostrel_estimate_board_pose")
    return _pose_of(pose) if found == 1 else None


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
    return _pose_of(pose) if found == 1 else None
