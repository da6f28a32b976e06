"""The files of the command-line tools: a board's layout (board.json, from
ostrel-marker --board) and the camera file (ostrel-calibrate --json)."""

import json
import math

from ._c_types import MARKER_IDS
from ._records import Board, BoardMarker, Camera


def _document(path, what, writer):
    with open(path, encoding="utf-8") as file:
        try:
            doc = json.load(file)
        except json.JSONDecodeError as error:
            raise ValueError(f"{path}: not a {what}: no JSON ({writer} writes one)") from error
    if not isinstance(doc, dict):
        raise ValueError(f"{path}: not a {what}: no JSON object ({writer} writes one)")
    return doc


def _finite(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value)


def read_board(path):
    """The Board that the layout file at `path` describes. A file without
    markers, a marker without id, x, y and side, an id outside 0..255 or held
    twice, or a side not above 0 raises ValueError saying which."""
    doc = _document(path, "board layout", "ostrel-marker --board")
    markers = doc.get("markers")
    if not isinstance(markers, list) or not markers:
        raise ValueError(f'{path}: not a board layout: no "markers" list')
    seen, board = set(), []
    for number, m in enumerate(markers, 1):
        which = f"{path}: marker {number} of the layout"
        if not isinstance(m, dict) or not all(_finite(m.get(k)) for k in ("id", "x", "y", "side")):
            raise ValueError(f"{which} needs the numbers id, x, y and side")
        if m["id"] != int(m["id"]) or not 0 <= m["id"] < MARKER_IDS:
            raise ValueError(f"{which}: its id must be a whole number from 0 to {MARKER_IDS - 1}")
        if m["id"] in seen:
            raise ValueError(f"{which}: id {int(m['id'])} is on the board twice (each id once)")
        if not m["side"] > 0:
            raise ValueError(f"{which}: its side must be above 0")
        seen.add(m["id"])
        board.append(BoardMarker(int(m["id"]), float(m["x"]), float(m["y"]), float(m["side"])))
    width, height = doc.get("width"), doc.get("height")
    sized = _finite(width) and _finite(height)
    return Board(board, str(doc.get("unit", "")), float(width) if sized else None, float(height) if sized else None)


def read_camera_file(path):
    """The Camera in the camera file at `path` (what ostrel-calibrate --json
    writes; it is for frames of the file's width and height). A file without
    fx, fy, cx and cy, with a focal length not above 0 or more than five
    distortion terms raises ValueError."""
    doc = _document(path, "camera file", "ostrel-calibrate --json")
    if not all(_finite(doc.get(k)) for k in ("fx", "fy", "cx", "cy")):
        raise ValueError(f"{path}: not a camera file: it needs the numbers fx, fy, cx and cy")
    if not (doc["fx"] > 0 and doc["fy"] > 0):
        raise ValueError(f"{path}: the camera's focal lengths fx and fy must be above 0")
    distortion = doc.get("distortion", [])
    if not isinstance(distortion, list) or len(distortion) > 5 or not all(_finite(k) for k in distortion):
        raise ValueError(f"{path}: the camera's distortion is a list of up to five numbers: k1, k2, p1, p2, k3")
    return Camera(doc["fx"], doc["fy"], doc["cx"], doc["cy"], distortion)
