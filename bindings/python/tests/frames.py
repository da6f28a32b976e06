"""Frames for the binding's tests: a printed marker drawn with numpy, and its variants."""

import os
import pathlib
import unittest

import numpy as np

try:
    import cv2
except ImportError:  # Debian's python3-opencv; CI installs it
    cv2 = None

PAPER, RING, DOT = (255, 255, 255), (128, 128, 128), (0, 0, 0)
# Colours whose grey levels (0.3 R + 0.59 G + 0.11 B) set the ring well apart
# from the paper, while with red and blue swapped the two come out the same:
# the marker is found only when the channel order is read right.
ORANGE_PAPER, BLUE_RING = (255, 120, 0), (0, 61, 211)

SOURCE_ROOT = pathlib.Path(__file__).resolve().parents[3]
SAMPLE = SOURCE_ROOT / "samples" / "sample.png"


def marker_codewords():
    """The 256 codewords of the marker ids, ascending (id i is the i-th): the
    Gray map images of the octacode's words, first symbol highest."""
    generator = [[1, 0, 0, 0, 3, 1, 2, 1], [0, 1, 0, 0, 1, 2, 3, 1], [0, 0, 1, 0, 3, 3, 3, 2], [0, 0, 0, 1, 2, 3, 1, 1]]
    gray = [0b00, 0b01, 0b11, 0b10]
    words = set()
    for combination in range(256):
        factors = [(combination >> (2 * row)) & 3 for row in range(4)]
        word = 0
        for k in range(8):
            word = (word << 2) | gray[sum(f * g[k] for f, g in zip(factors, generator)) % 4]
        words.add(word)
    return sorted(words)


def marker_frame(width=480, height=360, left=150, top=100, side=160, paper=PAPER, ring=RING, dot=DOT, id=0):
    """An upright printed marker: a ring a quarter of the side wide, paper
    inside with the cells of `id` in the ring's colour (a 4 x 4 grid of cells
    0.055 of the side wide, 0.14 of the side in from the ring, row by row from
    the dot's corner), a dot half the
    ring's width up and left of the outer corner, softened by a small blur
    as a camera would. RGB, C-contiguous."""
    colours = np.empty((height, width, 3), dtype=np.float64)
    colours[:] = paper
    band = side // 4
    colours[top : top + side, left : left + side] = ring
    colours[top + band : top + side - band, left + band : left + side - band] = paper
    word, start, cell = marker_codewords()[id], band + 0.14 * side, 0.055 * side
    for index in range(16):
        if word >> (15 - index) & 1:
            x0, y0 = left + start + (index % 4) * cell, top + start + (index // 4) * cell
            colours[round(y0) : round(y0 + cell), round(x0) : round(x0 + cell)] = ring
    yy, xx = np.mgrid[0:height, 0:width]
    cx, cy = left - band / 2, top - band / 2
    colours[(xx - cx) ** 2 + (yy - cy) ** 2 <= (0.035 * side) ** 2] = dot
    blurred = colours.copy()
    blurred[1:-1, 1:-1] = sum(
        colours[1 + dy : height - 1 + dy, 1 + dx : width - 1 + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)
    ) / 9.0
    return np.ascontiguousarray(np.round(blurred).astype(np.uint8))


def coloured_marker_frame(**placement):
    """marker_frame in orange and blue (see ORANGE_PAPER)."""
    return marker_frame(paper=ORANGE_PAPER, ring=BLUE_RING, **placement)


def library_grey(rgb):
    """The library's own grey conversion of an RGB frame (its weights, its order
    of additions, truncated), as a (height, width) plane."""
    r, g, b = (rgb[:, :, i].astype(np.float64) for i in range(3))
    t = 0.11 * b
    t = t + 0.3 * r
    t = t + 0.59 * g
    return t.astype(np.uint8)


def inside_garbage(frame, pad_rows=5, pad_left=7, pad_right=13, seed=1):
    """A view of `frame`'s pixels inside a larger buffer of random bytes: rows
    wider than the frame, and other pixels all round it."""
    height, width = frame.shape[:2]
    rest = frame.shape[2:]
    rng = np.random.default_rng(seed)
    buffer = rng.integers(0, 256, size=(height + 2 * pad_rows, width + pad_left + pad_right) + rest, dtype=np.uint8)
    view = buffer[pad_rows : pad_rows + height, pad_left : pad_left + width]
    view[...] = frame
    return buffer, view


def detect_tool():
    """The ostrel-detect program the build made, if the tests were told of one."""
    path = os.environ.get("OSTREL_DETECT_TOOL")
    return path if path and os.path.isfile(path) else None


# Outside CI the tests of OpenCV's frames are skipped, and say so, when
# OpenCV is missing; in CI they run (and fail without it).
needs_opencv = unittest.skipIf(
    cv2 is None and os.environ.get("CI") != "true", "OpenCV for Python is missing (Debian package python3-opencv)"
)


def swap_red_blue(frame):
    """RGB(A) as BGR(A) and back, as a new packed array."""
    swapped = frame.copy()
    swapped[:, :, 0], swapped[:, :, 2] = frame[:, :, 2], frame[:, :, 0]
    return swapped


def with_alpha(frame, seed=3):
    """The frame with a fourth channel of random bytes, which must not matter."""
    alpha = np.random.default_rng(seed).integers(0, 256, size=frame.shape[:2] + (1,), dtype=np.uint8)
    return np.concatenate([frame, alpha], axis=2)


def needs_function(name):
    """Skips a test, saying why, when the loaded library predates the C function `name`."""
    from ostrel import _library

    present = hasattr(_library.load()._cdll, name)
    return unittest.skipUnless(present, f"the ostrel library has no {name} yet")


def rotation(x_degrees, y_degrees, z_degrees):
    """Rotation about x, then y, then z (camera axes), as a 3 x 3 matrix."""
    ax, ay, az = np.radians([x_degrees, y_degrees, z_degrees])
    rx = np.array([[1, 0, 0], [0, np.cos(ax), -np.sin(ax)], [0, np.sin(ax), np.cos(ax)]])
    ry = np.array([[np.cos(ay), 0, np.sin(ay)], [0, 1, 0], [-np.sin(ay), 0, np.cos(ay)]])
    rz = np.array([[np.cos(az), -np.sin(az), 0], [np.sin(az), np.cos(az), 0], [0, 0, 1]])
    return rz @ ry @ rx


def outer_corners_of(side):
    """The printed ring's outer corners in marker coordinates, in corner order."""
    h = side / 2
    return np.array([(-h, -h, 0), (-h, h, 0), (h, h, 0), (h, -h, 0)], dtype=np.float64)


def inner_corners_of(side):
    """The ring's inner corners (the ring is a quarter of the side wide), beside the outer ones."""
    return outer_corners_of(side) / 2


def project(points, rotation_matrix, translation, fx, fy, cx, cy):
    """Pinhole projection of marker points into the image."""
    camera = points @ rotation_matrix.T + translation
    return np.stack([fx * camera[:, 0] / camera[:, 2] + cx, fy * camera[:, 1] / camera[:, 2] + cy], axis=1)


def posed_marker_frame(rotation_matrix, translation, side, fx, fy, cx, cy, width=640, height=480, samples=4):
    """The printed marker (ring a quarter of the side wide, dot beyond corner
    0) on an endless sheet seen by a pinhole camera, each pixel the mean of
    samples x samples points; RGB. The centre of pixel (x, y) is (x, y)."""
    offsets = (np.arange(samples) + 0.5) / samples - 0.5
    level = np.zeros((height, width), dtype=np.float64)
    normal = rotation_matrix[:, 2]
    ys, xs = np.mgrid[0:height, 0:width].astype(np.float64)
    band = side / 4
    for oy in offsets:
        for ox in offsets:
            rays = np.stack([(xs + ox - cx) / fx, (ys + oy - cy) / fy, np.ones_like(xs)], axis=-1)
            reach = (normal @ translation) / (rays @ normal)
            points = (rays * reach[..., None] - translation) @ rotation_matrix  # marker coordinates
            u, v = np.abs(points[..., 0]), np.abs(points[..., 1])
            in_ring = (np.maximum(u, v) <= side / 2) & (np.maximum(u, v) > side / 2 - band)
            dot = np.hypot(points[..., 0] + side / 2 + band / 2, points[..., 1] + side / 2 + band / 2) <= 0.035 * side
            level += np.where(dot, DOT[0], np.where(in_ring, RING[0], PAPER[0]))
    grey = np.round(level / samples**2).astype(np.uint8)
    return np.ascontiguousarray(np.repeat(grey[:, :, None], 3, axis=2))
