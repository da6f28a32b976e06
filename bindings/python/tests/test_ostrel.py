"""The Python binding against the real shared library (OSTREL_LIBRARY)."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

import numpy as np

import ostrel

PAPER, RING, DOT = 255, 128, 0


def marker_frame(width=480, height=360, left=150, top=100, side=160):
    """An upright printed marker: grey ring a quarter of the side wide, white
    inside, a black dot half the ring's width up and left of the outer corner,
    softened by a small blur as a camera would."""
    frame = np.full((height, width), PAPER, dtype=np.float64)
    ring = side // 4
    frame[top : top + side, left : left + side] = RING
    frame[top + ring : top + side - ring, left + ring : left + side - ring] = PAPER
    yy, xx = np.mgrid[0:height, 0:width]
    cx, cy = left - ring / 2, top - ring / 2
    frame[(xx - cx) ** 2 + (yy - cy) ** 2 <= (0.035 * side) ** 2] = DOT
    blurred = frame.copy()
    blurred[1:-1, 1:-1] = sum(
        frame[1 + dy : height - 1 + dy, 1 + dx : width - 1 + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)
    ) / 9.0
    grey = np.round(blurred).astype(np.uint8)
    return np.ascontiguousarray(np.repeat(grey[:, :, None], 3, axis=2))


class Detect(unittest.TestCase):
    def test_finds_the_marker_dot_corner_first(self):
        corners = ostrel.detect(marker_frame())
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

    def test_rotating_the_frame_rotates_the_corners(self):
        frame = marker_frame()
        outer, inner = ostrel.detect(frame)
        # A quarter turn counter-clockwise: (x, y) goes to (y, width - 1 - x).
        turned = np.ascontiguousarray(np.rot90(frame))
        t_outer, t_inner = ostrel.detect(turned)
        width = frame.shape[1]
        # The outlines are traced in scan order, so corners may move by a few
        # pixels; a swapped axis or channel would move them by far more.
        for original, rotated in ((outer, t_outer), (inner, t_inner)):
            moved = np.stack([original[:, 1], width - 1 - original[:, 0]], axis=1)
            np.testing.assert_allclose(rotated, moved, atol=6)

    def test_no_marker_gives_none(self):
        self.assertIsNone(ostrel.detect(np.full((48, 64, 3), 200, dtype=np.uint8)))
        self.assertIsNone(ostrel.detect(np.zeros((1, 1, 3), dtype=np.uint8)))


class CheckedInput(unittest.TestCase):
    def test_wrong_types(self):
        for frame in ([[[0, 0, 0]]], np.zeros((4, 4, 3), dtype=np.float32), np.zeros((4, 4, 3), dtype=np.int16)):
            with self.assertRaises(TypeError):
                ostrel.detect(frame)

    def test_wrong_shapes_and_layouts(self):
        frame = marker_frame()
        cases = [
            np.zeros((4, 4), dtype=np.uint8),
            np.zeros((4, 4, 4), dtype=np.uint8),
            np.zeros((0, 4, 3), dtype=np.uint8),
            np.zeros((2, 4, 4, 3), dtype=np.uint8),
            frame[:, ::2],
            np.asfortranarray(frame),
        ]
        for bad in cases:
            with self.assertRaises(ValueError):
                ostrel.detect(bad)

    def test_too_large_is_refused_before_the_library_sees_it(self):
        huge = np.lib.stride_tricks.as_strided(np.zeros(3, dtype=np.uint8), shape=(1, 70000, 3), strides=(0, 0, 1))
        with self.assertRaisesRegex(ValueError, "too large"):
            ostrel.detect(huge)


class DetectorLifetime(unittest.TestCase):
    def test_keeps_the_setup_for_one_size_and_redoes_it_for_another(self):
        big, small = marker_frame(), marker_frame(width=320, height=240, left=80, top=50, side=120)
        with ostrel.Detector() as detector:
            self.assertIsNone(detector.size)
            first = detector.detect(big)
            self.assertEqual(detector.size, (480, 360))
            self.assertIsNotNone(detector.detect(small))
            self.assertEqual(detector.size, (320, 240))
            again = detector.detect(big)
        np.testing.assert_array_equal(first.outer, again.outer)
        np.testing.assert_array_equal(first.inner, again.inner)
        self.assertTrue(detector.closed)

    def test_only_one_open_at_a_time(self):
        first = ostrel.Detector()
        try:
            with self.assertRaisesRegex(RuntimeError, "another ostrel.Detector is open"):
                ostrel.Detector()
            with self.assertRaises(RuntimeError):
                ostrel.detect(marker_frame())
        finally:
            first.close()
        with ostrel.Detector() as second:
            self.assertIsNotNone(second.detect(marker_frame()))

    def test_closed_detector_refuses_and_close_is_idempotent(self):
        detector = ostrel.Detector()
        detector.close()
        detector.close()
        with self.assertRaisesRegex(RuntimeError, "closed"):
            detector.detect(marker_frame())

    def test_a_dropped_detector_frees_the_library(self):
        detector = ostrel.Detector()
        detector.detect(marker_frame())
        del detector
        with ostrel.Detector():
            pass

    def test_threads_share_one_detector_safely(self):
        frames = [marker_frame(), marker_frame(width=320, height=240, left=80, top=50, side=120)]
        expected = [ostrel.detect(f).outer for f in frames]
        failures = []

        def work(detector, index):
            for _ in range(20):
                result = detector.detect(frames[index % 2])
                if result is None or not np.array_equal(result.outer, expected[index % 2]):
                    failures.append(index)

        with ostrel.Detector() as detector:
            threads = [threading.Thread(target=work, args=(detector, i)) for i in range(4)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
        self.assertEqual(failures, [])


class FindingTheLibrary(unittest.TestCase):
    def run_python(self, code, library):
        env = dict(os.environ, OSTREL_LIBRARY=library)
        return subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)

    def test_a_wrong_ostrel_library_says_so(self):
        result = self.run_python("import ostrel, numpy; ostrel.detect(numpy.zeros((8, 8, 3), numpy.uint8))", "/nonexistent/libostrel.so")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("OSTREL_LIBRARY names '/nonexistent/libostrel.so'", result.stderr)

    def test_a_library_next_to_the_package_comes_before_the_build_tree(self):
        package = pathlib.Path(ostrel.__file__).parent
        with tempfile.TemporaryDirectory() as tmp:
            copy = pathlib.Path(tmp) / "ostrel"
            shutil.copytree(package, copy, ignore=shutil.ignore_patterns("__pycache__"))
            shutil.copy(os.environ["OSTREL_LIBRARY"], copy / "libostrel.so")
            env = {k: v for k, v in os.environ.items() if k != "OSTREL_LIBRARY"}
            env["PYTHONPATH"] = tmp
            code = "import ostrel, ostrel._library as l, numpy; print(l.find_library()); ostrel.detect(numpy.zeros((8, 8, 3), numpy.uint8))"
            result = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout.strip(), str(copy / "libostrel.so"))

    def test_the_named_library_is_the_one_loaded(self):
        result = self.run_python("import ostrel._library as l; print(l.find_library())", os.environ["OSTREL_LIBRARY"])
        self.assertEqual(result.stdout.strip(), os.environ["OSTREL_LIBRARY"], result.stderr)


if __name__ == "__main__":
    unittest.main()
