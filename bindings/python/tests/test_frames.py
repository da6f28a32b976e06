"""Frames in every format and layout: the same answer, read in place, and clear refusals."""

import re
import subprocess
import tracemalloc
import unittest

import numpy as np

import ostrel
from ostrel import _frames
from frames import (
    SAMPLE,
    coloured_marker_frame,
    cv2,
    detect_tool,
    inside_garbage,
    library_grey,
    marker_frame,
    needs_opencv,
    swap_red_blue,
    with_alpha,
)


def same_answer(test, corners, expected):
    test.assertIsNotNone(corners)
    np.testing.assert_array_equal(corners.outer, expected.outer)
    np.testing.assert_array_equal(corners.inner, expected.inner)


def every_format(rgb):
    """(format, frame) for every format the library takes, all standing for `rgb`."""
    grey = library_grey(rgb)
    return [
        ("rgb", rgb),
        ("bgr", swap_red_blue(rgb)),
        ("rgba", with_alpha(rgb)),
        ("bgra", with_alpha(swap_red_blue(rgb))),
        ("gray", grey),
        ("gray", grey[:, :, None]),
    ]


class Formats(unittest.TestCase):
    def test_every_format_gives_the_rgb_frames_answer(self):
        rgb = coloured_marker_frame()
        expected = ostrel.find_pattern(rgb)
        self.assertIsNotNone(expected)
        for name, frame in every_format(rgb):
            with self.subTest(format=name, shape=frame.shape):
                same_answer(self, ostrel.find_pattern(frame, format=name), expected)
                same_answer(self, ostrel.find_pattern(frame, format=name.upper()), expected)

    def test_the_channel_count_chooses_the_default_format(self):
        rgb = coloured_marker_frame()
        expected = ostrel.find_pattern(rgb, format="rgb")
        same_answer(self, ostrel.find_pattern(with_alpha(rgb)), expected)
        same_answer(self, ostrel.find_pattern(library_grey(rgb)), expected)

    def test_the_channel_order_is_read_as_told(self):
        # The frame's colours hide the ring when red and blue are swapped.
        bgr = swap_red_blue(coloured_marker_frame())
        self.assertIsNotNone(ostrel.find_pattern(bgr, format="bgr"))
        self.assertIsNone(ostrel.find_pattern(bgr, format="rgb"))
        bgra = with_alpha(bgr)
        self.assertIsNotNone(ostrel.find_pattern(bgra, format="bgra"))
        self.assertIsNone(ostrel.find_pattern(bgra, format="rgba"))


@needs_opencv
class OpenCvFrames(unittest.TestCase):
    def test_opencvs_bgr_conversions_give_the_rgb_answer(self):
        for rgb in (marker_frame(), coloured_marker_frame(), cv2.cvtColor(cv2.imread(str(SAMPLE)), cv2.COLOR_BGR2RGB)):
            expected = ostrel.find_pattern(rgb)
            self.assertIsNotNone(expected)
            same_answer(self, ostrel.find_pattern(cv2.cvtColor(rgb, cv2.COLOR_RGB2BGR), format="bgr"), expected)
            same_answer(self, ostrel.find_pattern(cv2.cvtColor(rgb, cv2.COLOR_RGB2BGRA), format="bgra"), expected)
            same_answer(self, ostrel.find_pattern(cv2.cvtColor(rgb, cv2.COLOR_RGB2RGBA), format="rgba"), expected)

    def test_the_sample_read_by_opencv_as_bgr(self):
        bgr = cv2.imread(str(SAMPLE), cv2.IMREAD_COLOR)
        self.assertIsNotNone(bgr, f"OpenCV could not read {SAMPLE}")
        corners = ostrel.find_pattern(bgr, format="bgr")
        self.assertIsNotNone(corners)
        same_answer(self, ostrel.find_pattern(cv2.cvtColor(bgr, cv2.COLOR_BGR2RGB)), corners)
        same_answer(self, ostrel.find_pattern(cv2.cvtColor(bgr, cv2.COLOR_BGR2BGRA), format="bgra"), corners)

    def test_the_sample_agrees_with_ostrel_detect(self):
        # ostrel-detect reads the PNG with libpng: an independent decoder.
        tool = detect_tool()
        if tool is None:
            self.skipTest("OSTREL_DETECT_TOOL does not name the ostrel-detect program")
        line = subprocess.run([tool, "--compat", str(SAMPLE)], capture_output=True, text=True)
        if line.returncode != 0:  # a tool without --compat gives findPattern's answer plainly
            line = subprocess.run([tool, str(SAMPLE)], capture_output=True, text=True, check=True)
        numbers = [int(n) for n in re.findall(r"\((-?\d+),(-?\d+)\)", line.stdout) for n in n]
        self.assertEqual(len(numbers), 16, line.stdout)
        corners = ostrel.find_pattern(cv2.imread(str(SAMPLE), cv2.IMREAD_COLOR), format="bgr")
        self.assertEqual(np.concatenate([corners.outer, corners.inner]).ravel().tolist(), numbers)


class InPlace(unittest.TestCase):
    def test_views_inside_garbage_are_read_in_place(self):
        rgb = coloured_marker_frame()
        for name, frame in every_format(rgb):
            expected = ostrel.find_pattern(frame.copy(), format=name)
            for seed in (1, 2):
                buffer, view = inside_garbage(frame, seed=seed)
                with self.subTest(format=name, shape=frame.shape, seed=seed):
                    same_answer(self, ostrel.find_pattern(view, format=name), expected)
                    image = _frames.image_of(view, name)
                    self.assertEqual(image.pixels, view.ctypes.data)
                    self.assertEqual(image.stride, buffer.strides[0])

    def test_a_region_of_interest_gives_the_cropped_frames_answer(self):
        frame = marker_frame(width=640, height=480, left=250, top=150, side=180)
        region = frame[60:420, 180:560]
        self.assertFalse(region.flags["C_CONTIGUOUS"])
        same_answer(self, ostrel.find_pattern(region), ostrel.find_pattern(region.copy()))
        same_answer(self, ostrel.find_pattern(swap_red_blue(frame)[60:420, 180:560], format="bgr"), ostrel.find_pattern(region.copy()))

    def test_no_copy_of_the_frame_is_made(self):
        buffer, view = inside_garbage(marker_frame(width=640, height=480, left=200, top=120, side=200))
        with ostrel.Detector() as detector:
            detector.find_pattern(view)  # the detector's own buffers are the library's, not Python's
            tracemalloc.start()
            try:
                tracemalloc.reset_peak()
                corners = detector.find_pattern(view)
                peak = tracemalloc.get_traced_memory()[1]
            finally:
                tracemalloc.stop()
        self.assertIsNotNone(corners)
        self.assertLess(peak, view.nbytes // 20, f"{peak} bytes allocated for a {view.nbytes}-byte frame")

    def test_read_only_frames_are_taken(self):
        frame = marker_frame()
        frame.setflags(write=False)
        self.assertIsNotNone(ostrel.find_pattern(frame))


class Refused(unittest.TestCase):
    def test_layouts_that_are_not_rows_of_adjacent_pixels(self):
        frame = marker_frame()
        cases = [
            ("every other column", frame[:, ::2], "side by side"),
            ("column-major", np.asfortranarray(frame), "side by side"),
            ("channels reversed in place", frame[:, :, ::-1], "adjacent bytes"),
            ("rows upside down", frame[::-1], "without overlapping"),
            ("one row repeated", np.broadcast_to(frame[:1], frame.shape), "without overlapping"),
            ("planar", np.moveaxis(np.ascontiguousarray(np.moveaxis(frame, 2, 0)), 0, 2), "side by side"),
        ]
        for name, bad, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(ValueError, message):
                    ostrel.find_pattern(bad)
                with self.assertRaisesRegex(ValueError, "np.ascontiguousarray"):
                    ostrel.find_pattern(bad)

    def test_wrong_types(self):
        for frame in ([[[0, 0, 0]]], np.zeros((4, 4, 3), dtype=np.float32), np.zeros((4, 4, 3), dtype=np.int16)):
            with self.subTest(type=type(frame).__name__, dtype=getattr(frame, "dtype", None)):
                with self.assertRaises(TypeError):
                    ostrel.find_pattern(frame)
        with self.assertRaisesRegex(TypeError, "format must be a string"):
            ostrel.find_pattern(np.zeros((4, 4, 3), dtype=np.uint8), format=1)

    def test_wrong_shapes_and_formats(self):
        cases = [
            (np.zeros((4, 4, 2), dtype=np.uint8), None, "2 channels"),
            (np.zeros((0, 4, 3), dtype=np.uint8), None, "no pixels"),
            (np.zeros((4, 0), dtype=np.uint8), None, "no pixels"),
            (np.zeros((2, 4, 4, 3), dtype=np.uint8), None, "shape"),
            (np.zeros(12, dtype=np.uint8), None, "shape"),
            (np.zeros((4, 4, 3), dtype=np.uint8), "yuv", "unknown format 'yuv'"),
            (np.zeros((4, 4, 3), dtype=np.uint8), "rgba", "needs 4 channels"),
            (np.zeros((4, 4, 4), dtype=np.uint8), "bgr", "needs 3 channels"),
            (np.zeros((4, 4, 3), dtype=np.uint8), "gray", "needs 1 channels"),
            (np.zeros((4, 4), dtype=np.uint8), "rgb", "needs 3 channels"),
        ]
        for frame, format, message in cases:
            with self.subTest(shape=frame.shape, format=format):
                with self.assertRaisesRegex(ValueError, re.escape(message)):
                    ostrel.find_pattern(frame, format=format)

    def test_too_large_is_refused_before_the_library_sees_it(self):
        huge = np.lib.stride_tricks.as_strided(np.zeros(3, dtype=np.uint8), shape=(1, 70000, 3), strides=(0, 0, 1))
        with self.assertRaisesRegex(ValueError, "too large"):
            ostrel.find_pattern(huge)
        tall = np.lib.stride_tricks.as_strided(np.zeros(3, dtype=np.uint8), shape=(70000, 1, 3), strides=(0, 3, 1))
        with self.assertRaisesRegex(ValueError, "too large"):
            ostrel.find_pattern(tall)
        wide_rows = np.lib.stride_tricks.as_strided(np.zeros(3, dtype=np.uint8), shape=(2, 1, 3), strides=(2**31, 3, 1))
        with self.assertRaisesRegex(ValueError, "too large"):
            ostrel.find_pattern(wide_rows)


if __name__ == "__main__":
    unittest.main()
