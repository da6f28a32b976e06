"""findPattern's answer through ostrel.find_pattern and Detector.find_pattern, and a detector's lifetime."""

import ctypes
import gc
import unittest

import numpy as np

import ostrel
from ostrel import _library
from frames import marker_frame


def three_functions(rgb):
    """The three functions' answer on a packed RGB frame, called directly."""
    lib = _library.load()
    height, width = rgb.shape[:2]
    xs, ys = (ctypes.c_int32 * 8)(), (ctypes.c_int32 * 8)()
    lib.initOstrel(width, height)
    try:
        found = lib.findPattern(xs, ys, np.ascontiguousarray(rgb).ctypes.data, width, height)
    finally:
        lib.finishOstrel()
    return found, list(xs), list(ys)


PLACEMENTS = [
    {},
    {"width": 320, "height": 240, "left": 80, "top": 50, "side": 120},
    {"width": 641, "height": 357, "left": 301, "top": 61, "side": 203},
    {"width": 101, "height": 87, "left": 25, "top": 20, "side": 52},
]


class Detect(unittest.TestCase):
    def test_finds_the_marker_dot_corner_first(self):
        corners = ostrel.find_pattern(marker_frame())
        self.assertIsNotNone(corners)
        outer, inner = corners
        self.assertEqual(outer.shape, (4, 2))
        self.assertEqual(inner.shape, (4, 2))
        self.assertEqual(outer.dtype, np.int32)
        # Top-left (by the dot), bottom-left, bottom-right, top-right.
        expected_outer = [(150, 100), (150, 259), (309, 259), (309, 100)]
        expected_inner = [(190, 140), (190, 219), (269, 219), (269, 140)]
        np.testing.assert_allclose(outer, expected_outer, atol=3)
        np.testing.assert_allclose(inner, expected_inner, atol=3)

    def test_gives_the_three_functions_answer_exactly(self):
        for placement in PLACEMENTS:
            frame = marker_frame(**placement)
            found, xs, ys = three_functions(frame)
            corners = ostrel.find_pattern(frame)
            with self.subTest(**placement):
                self.assertEqual(found, 1)
                self.assertIsNotNone(corners)
                points = np.concatenate([corners.outer, corners.inner])
                self.assertEqual(points[:, 0].tolist(), xs)
                self.assertEqual(points[:, 1].tolist(), ys)

    def test_rotating_the_frame_rotates_the_corners(self):
        frame = marker_frame()
        outer, inner = ostrel.find_pattern(frame)
        # A quarter turn counter-clockwise: (x, y) goes to (y, width - 1 - x).
        turned = np.ascontiguousarray(np.rot90(frame))
        t_outer, t_inner = ostrel.find_pattern(turned)
        width = frame.shape[1]
        # The outlines are traced in scan order, so corners may move by a few
        # pixels; a swapped axis or channel would move them by far more.
        for original, rotated in ((outer, t_outer), (inner, t_inner)):
            moved = np.stack([original[:, 1], width - 1 - original[:, 0]], axis=1)
            np.testing.assert_allclose(rotated, moved, atol=6)

    def test_no_marker_gives_none(self):
        self.assertIsNone(ostrel.find_pattern(np.full((48, 64, 3), 200, dtype=np.uint8)))
        self.assertIsNone(ostrel.find_pattern(np.zeros((1, 1, 3), dtype=np.uint8)))
        self.assertIsNone(ostrel.find_pattern(np.zeros((1, 1), dtype=np.uint8)))


class DetectorLifetime(unittest.TestCase):
    def test_frames_of_any_size_in_turn_give_each_frame_its_own_answer(self):
        frames = [marker_frame(**placement) for placement in PLACEMENTS]
        alone = [three_functions(frame) for frame in frames]
        with ostrel.Detector() as detector:
            for round in range(2):
                for frame, expected in zip(frames, alone):
                    corners = detector.find_pattern(frame)
                    points = np.concatenate([corners.outer, corners.inner])
                    self.assertEqual((1, points[:, 0].tolist(), points[:, 1].tolist()), expected)
        self.assertTrue(detector.closed)

    def test_several_detectors_open_at_once(self):
        big, small = marker_frame(), marker_frame(**PLACEMENTS[1])
        first, second = ostrel.Detector(), ostrel.Detector()
        try:
            a = first.find_pattern(big)
            b = second.find_pattern(small)
            np.testing.assert_array_equal(first.find_pattern(big).outer, a.outer)
            np.testing.assert_array_equal(second.find_pattern(small).outer, b.outer)
            self.assertFalse(np.array_equal(a.outer, b.outer))
        finally:
            first.close()
            second.close()

    def test_memory_grows_to_the_largest_frame_and_is_kept(self):
        with ostrel.Detector() as detector:
            empty = detector.memory
            detector.find_pattern(marker_frame(**PLACEMENTS[1]))
            small = detector.memory
            detector.find_pattern(marker_frame())
            large = detector.memory
            detector.find_pattern(marker_frame(**PLACEMENTS[1]))
            self.assertLess(empty, small)
            self.assertLess(small, large)
            self.assertEqual(detector.memory, large)
        self.assertEqual(detector.memory, 0)

    def test_closed_detector_refuses_and_close_is_idempotent(self):
        detector = ostrel.Detector()
        detector.close()
        detector.close()
        with self.assertRaisesRegex(RuntimeError, "closed"):
            detector.find_pattern(marker_frame())

    def test_a_dropped_detector_is_destroyed(self):
        detector = ostrel.Detector()
        detector.find_pattern(marker_frame())
        finalizer = detector._finalizer
        del detector
        gc.collect()
        self.assertFalse(finalizer.alive)


if __name__ == "__main__":
    unittest.main()
