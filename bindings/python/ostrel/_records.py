"""The records the binding hands back: corners, markers, reports, cameras and poses."""

import collections

import numpy as np

Corners = collections.namedtuple("Corners", ["outer", "inner"])
Corners.__doc__ = """findPattern's answer: outer and inner, each a 4 x 2 int32 array of (x, y).

outer[0] is the corner by the marker's dot; the corners run counter-clockwise
on the image, and inner[i] is the inner corner that belongs to outer[i]."""

Marker = collections.namedtuple("Marker", ["outer", "inner", "score", "id"], defaults=(-1,))
Marker.__doc__ = """A validated marker: outer and inner, each a 4 x 2 float32 array of
sub-pixel (x, y), in the corner order of Corners (the centre of pixel (x, y)
is the point (x, y)); score from 0 to 1, how well the frame matches the
printed marker there; id the identity printed in its inner square, 0 to
ostrel.MARKER_IDS - 1 (0: the plain marker), or -1 when the marker is too
small or blurred for its cells to be read."""

Report = collections.namedtuple("Report", ["budget_spent", "candidates", "found", "work"])
Report.__doc__ = """What a detector's last find_markers call did: budget_spent (True when the
work budget ran out and the search stopped early), candidates (outlines
examined), found (markers that passed validation, which may exceed the
capacity asked for) and work (work units spent)."""

Pose = collections.namedtuple("Pose", ["rotation", "translation", "reprojection_error"])
Pose.__doc__ = """A marker's pose: rotation (3 x 3) and translation (3,) map marker
coordinates to camera coordinates (x right, y down, z forward; translation in
the unit of the side given); reprojection_error in pixels (root mean square
over the eight corners)."""


BoardMarker = collections.namedtuple("BoardMarker", ["id", "x", "y", "side"])
BoardMarker.__doc__ = """One marker of a printed board: its id, the centre of its outer square
(x, y) and its outer side, in the board's plane (x right, y down as printed,
from the page's top left corner) and the board's unit."""

Board = collections.namedtuple("Board", ["markers", "unit", "width", "height"])
Board.__doc__ = """A board's layout, as ostrel-marker --board writes it (board.json):
markers (a list of BoardMarker), unit ("mm", or "px" for a picture), and
the page's width and height (None when the file does not say)."""


class Camera(collections.namedtuple("Camera", ["fx", "fy", "cx", "cy", "distortion"])):
    """A pinhole camera: focal lengths and principal point in pixels, and the
    distortion coefficients (k1, k2, p1, p2, k3), zeros for none."""

    __slots__ = ()

    def __new__(cls, fx, fy, cx, cy, distortion=(0.0, 0.0, 0.0, 0.0, 0.0)):
        distortion = tuple(float(k) for k in distortion)
        if len(distortion) > 5:
            raise ValueError(f"at most five distortion coefficients (k1, k2, p1, p2, k3), not {len(distortion)}")
        distortion += (0.0,) * (5 - len(distortion))
        return super().__new__(cls, float(fx), float(fy), float(cx), float(cy), distortion)

    @classmethod
    def from_matrix(cls, matrix, distortion=()):
        """From a 3 x 3 camera matrix and OpenCV's distortion vector (its first five terms)."""
        matrix = np.asarray(matrix, dtype=np.float64)
        if matrix.shape != (3, 3):
            raise ValueError(f"camera matrix must be 3 x 3, not {matrix.shape}")
        coefficients = np.asarray(distortion, dtype=np.float64).ravel()[:5]
        return cls(matrix[0, 0], matrix[1, 1], matrix[0, 2], matrix[1, 2], coefficients)
