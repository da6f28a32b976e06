"""ostrel.estimate_board_pose, read_board and read_camera_file: the pose of a
printed board from the markers whose id is on it, and the tools' two files."""

import json
import math
import os
import subprocess
import tempfile
import unittest

import numpy as np

import ostrel
from frames import detect_tool, needs_function, project, rotation

FX, FY, CX, CY = 600.0, 610.0, 320.0, 240.0
CAMERA = ostrel.Camera(FX, FY, CX, CY)
# ostrel-marker --board 4x3 --size 40 --gap 10: twelve markers of 40 mm, 70 mm apart, on A4.
BOARD = [ostrel.BoardMarker(4 * r + c, 43.5 + 70 * c, 35.0 + 70 * r, 40.0) for r in range(3) for c in range(4)]
TRUTH_R = rotation(25, -20, 10)
# The board's middle (148.5, 105) half a metre in front of the camera.
TRUTH_T = np.array([0.01, -0.02, 500.0]) - TRUTH_R @ np.array([148.5, 105.0, 0.0])
SIGNS = np.array([[-1, -1], [-1, 1], [1, 1], [1, -1]], dtype=np.float64)


def seen(marker, id=None):
    """The Marker the detector would report for a board marker: its corners' images."""

    def corners(half):
        points = np.column_stack([marker.x + SIGNS[:, 0] * half, marker.y + SIGNS[:, 1] * half, np.zeros(4)])
        return project(points, TRUTH_R, TRUTH_T, FX, FY, CX, CY).astype(np.float32)

    return ostrel.Marker(corners(marker.side / 2), corners(marker.side / 4), 1.0, marker.id if id is None else id)


def rotation_error_degrees(a, b):
    return float(np.degrees(np.arccos(np.clip((np.trace(a.T @ b) - 1) / 2, -1.0, 1.0))))


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    return path


@needs_function("ostrel_estimate_board_pose")
class EstimateBoardPoseTest(unittest.TestCase):
    def test_the_pose_of_the_markers_on_the_board(self):
        markers = [seen(m) for m in BOARD[1:10]]
        pose = ostrel.estimate_board_pose(markers, BOARD, CAMERA)
        self.assertIsNotNone(pose)
        self.assertLess(rotation_error_degrees(pose.rotation, TRUTH_R), 0.01)
        self.assertLess(np.linalg.norm(pose.translation - TRUTH_T) / np.linalg.norm(TRUTH_T), 1e-4)
        self.assertLess(pose.reprojection_error, 0.01)
        # Markers of no id and of ids not on the board change nothing.
        others = markers + [seen(BOARD[0], id=-1), seen(BOARD[11], id=200)]
        same = ostrel.estimate_board_pose(others, ostrel.Board(BOARD, "mm", 297.0, 210.0), CAMERA)
        np.testing.assert_allclose(same.rotation, pose.rotation, atol=1e-12)
        np.testing.assert_allclose(same.translation, pose.translation, atol=1e-9)

    def test_a_marker_read_as_another_id_is_left_out(self):
        markers = [seen(m) for m in BOARD]
        markers[4] = seen(BOARD[4], id=9)  # printed where 4 belongs, read as 9
        del markers[9]  # and the real 9 hidden
        pose = ostrel.estimate_board_pose(markers, BOARD, CAMERA)
        self.assertLess(rotation_error_degrees(pose.rotation, TRUTH_R), 0.01)
        self.assertLess(pose.reprojection_error, 0.01)

    def test_no_marker_of_the_board_gives_none(self):
        self.assertIsNone(ostrel.estimate_board_pose([seen(m, id=m.id + 100) for m in BOARD], BOARD, CAMERA))
        self.assertIsNone(ostrel.estimate_board_pose([], BOARD, CAMERA))

    def test_refuses_a_board_that_cannot_be_used(self):
        markers = [seen(m) for m in BOARD]
        twice = BOARD[:3] + [BOARD[3]._replace(id=1)]
        for board, what in [
            (twice, "an id held twice"),
            ([BOARD[0]._replace(side=0.0)], "a side of 0"),
            ([BOARD[0]._replace(x=math.nan)], "a NaN x"),
            ([BOARD[0]._replace(id=256)], "an id above 255"),
            ([], "no marker"),
        ]:
            with self.subTest(what), self.assertRaises(ValueError):
                ostrel.estimate_board_pose(markers, board, CAMERA)
        with self.assertRaises(ValueError):
            ostrel.estimate_board_pose(markers, BOARD, ostrel.Camera(0.0, FY, CX, CY))
        with self.assertRaises(TypeError):
            ostrel.estimate_board_pose(markers, BOARD, (FX, FY, CX, CY))
        with self.assertRaises(ValueError):
            ostrel.estimate_board_pose(markers, [ostrel.BoardMarker(1.5, 0.0, 0.0, 40.0)], CAMERA)

    def test_the_tools_board_round_trip(self):
        """ostrel-marker's board picture and layout, found by ostrel-detect: the
        board's pose of the flat picture seen face-on is its own place."""
        tool, marker_tool = detect_tool(), os.environ.get("OSTREL_MARKER_TOOL")
        if not tool or not marker_tool:
            self.skipTest("OSTREL_DETECT_TOOL and OSTREL_MARKER_TOOL name the tools (ctest sets them)")
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "board.png")
            subprocess.run([marker_tool, "--board", "3x2", "--size", "80", "--gap", "6", picture], check=True)
            board = ostrel.read_board(os.path.join(folder, "board.json"))
            found = json.loads(subprocess.run([tool, "--json", picture], check=True, capture_output=True,
                                              text=True).stdout)
        self.assertEqual(board.unit, "px")
        self.assertEqual(len(found["markers"]), 6)
        markers = [ostrel.Marker(np.array(m["outer"], np.float32), np.array(m["inner"], np.float32), m["score"],
                                 m["id"]) for m in found["markers"]]
        cx, cy = board.width / 2, board.height / 2
        pose = ostrel.estimate_board_pose(markers, board, ostrel.Camera(1000.0, 1000.0, cx, cy))
        np.testing.assert_allclose(pose.rotation, np.eye(3), atol=1e-3)
        # The centre of pixel (i, j) is the layout's point (i + 0.5, j + 0.5).
        np.testing.assert_allclose(pose.translation, [-0.5 - cx, -0.5 - cy, 1000.0], atol=1.0)


class FilesTest(unittest.TestCase):
    def test_reads_the_layout_and_the_camera_file(self):
        with tempfile.TemporaryDirectory() as folder:
            layout = {"unit": "mm", "width": 297, "height": 210,
                      "markers": [{"id": m.id, "x": m.x, "y": m.y, "side": m.side} for m in BOARD]}
            board = ostrel.read_board(write(folder, "board.json", json.dumps(layout)))
            camera = ostrel.read_camera_file(write(folder, "calib.json", json.dumps(
                {"width": 640, "height": 480, "fx": FX, "fy": FY, "cx": CX, "cy": CY, "distortion": [-0.2, 0.05],
                 "rms": 0.08})))
        self.assertEqual(board, ostrel.Board(BOARD, "mm", 297.0, 210.0))
        self.assertEqual(camera, ostrel.Camera(FX, FY, CX, CY, (-0.2, 0.05)))

    def test_refuses_junk_with_the_reason(self):
        cases = [
            (ostrel.read_board, "not json", "no JSON"),
            (ostrel.read_board, "[1, 2]", "no JSON object"),
            (ostrel.read_board, '{"markers": []}', 'no "markers" list'),
            (ostrel.read_board, '{"markers": [{"id": 1, "x": 0, "y": 0}]}', "needs the numbers id, x, y and side"),
            (ostrel.read_board, '{"markers": [{"id": 1, "x": 0, "y": 0, "side": 4}, '
                                '{"id": 1, "x": 9, "y": 0, "side": 4}]}', "id 1 is on the board twice"),
            (ostrel.read_board, '{"markers": [{"id": 1, "x": 0, "y": 0, "side": -4}]}', "must be above 0"),
            (ostrel.read_camera_file, '{"fx": 1, "fy": 1, "cx": 0}', "needs the numbers fx, fy, cx and cy"),
            (ostrel.read_camera_file, '{"fx": 0, "fy": 1, "cx": 0, "cy": 0}', "must be above 0"),
            (ostrel.read_camera_file, '{"fx": 1, "fy": 1, "cx": 0, "cy": 0, "distortion": [1, 2, 3, 4, 5, 6]}',
             "up to five numbers"),
        ]
        with tempfile.TemporaryDirectory() as folder:
            for read, text, reason in cases:
                with self.subTest(reason), self.assertRaises(ValueError) as raised:
                    read(write(folder, "file.json", text))
                self.assertIn(reason, str(raised.exception))


if __name__ == "__main__":
    unittest.main()
