"""Validated markers from Detector.detect: corners, scores, several markers, options and reports."""

import unittest
import warnings

import numpy as np

import ostrel
from frames import marker_codewords as frames_codewords
from frames import (
    coloured_marker_frame,
    inside_garbage,
    library_grey,
    marker_frame,
    needs_function,
    swap_red_blue,
    with_alpha,
)

# marker_frame's ring covers pixels 150..309 across and 100..259 down, its
# inside 190..269 and 140..219: the outlines run half a pixel outside those.
TRUE_OUTER = [(149.5, 99.5), (149.5, 259.5), (309.5, 259.5), (309.5, 99.5)]
TRUE_INNER = [(189.5, 139.5), (189.5, 219.5), (269.5, 219.5), (269.5, 139.5)]


def two_markers():
    """Two markers side by side in one frame, the left one larger."""
    left = marker_frame(width=320, height=300, left=60, top=60, side=180)
    right = marker_frame(width=320, height=300, left=90, top=90, side=120)
    return np.ascontiguousarray(np.concatenate([left, right], axis=1))


def same_markers(test, got, expected):
    test.assertEqual(len(got), len(expected))
    for a, b in zip(got, expected):
        np.testing.assert_array_equal(a.outer, b.outer)
        np.testing.assert_array_equal(a.inner, b.inner)
        test.assertEqual(a.score, b.score)
        test.assertEqual(a.id, b.id)


@needs_function("ostrel_detect")
class Detect(unittest.TestCase):
    def test_the_marker_with_sub_pixel_corners_in_corner_order(self):
        markers = ostrel.detect(marker_frame())
        self.assertEqual(len(markers), 1)
        marker = markers[0]
        self.assertEqual(marker.outer.shape, (4, 2))
        self.assertEqual(marker.inner.shape, (4, 2))
        self.assertEqual(marker.outer.dtype, np.float32)
        self.assertGreater(marker.score, 0.0)
        self.assertLessEqual(marker.score, 1.0)
        np.testing.assert_allclose(marker.outer, TRUE_OUTER, atol=0.4)
        np.testing.assert_allclose(marker.inner, TRUE_INNER, atol=0.4)

    def test_the_plain_marker_is_id_0_and_printed_ids_are_read(self):
        self.assertEqual(ostrel.detect(marker_frame())[0].id, 0)
        for id in (1, 77, 200, 255):
            with self.subTest(id=id):
                markers = ostrel.detect(marker_frame(id=id))
                self.assertEqual([m.id for m in markers], [id])
                np.testing.assert_allclose(markers[0].outer, TRUE_OUTER, atol=0.4)

    def test_the_marker_record_has_the_header_layout(self):
        import ctypes

        from ostrel import _c_types

        self.assertEqual(ctypes.sizeof(_c_types.Marker), 72)
        self.assertEqual(_c_types.Marker.inner.offset, 32)
        self.assertEqual(_c_types.Marker.score.offset, 64)
        self.assertEqual(_c_types.Marker.id.offset, 68)
        self.assertEqual(ostrel.MARKER_IDS, 256)
        self.assertEqual(len(set(frames_codewords())), 256)

    def test_frames_without_a_marker_give_none(self):
        noise = np.random.default_rng(5).integers(0, 256, size=(240, 320, 3), dtype=np.uint8)
        for frame in (np.full((240, 320, 3), 200, dtype=np.uint8), noise, np.zeros((1, 1), dtype=np.uint8)):
            with self.subTest(shape=frame.shape):
                self.assertEqual(ostrel.detect(frame), [])

    def test_every_format_and_view_gives_the_same_markers(self):
        rgb = coloured_marker_frame()
        expected = ostrel.detect(rgb)
        self.assertEqual(len(expected), 1)
        grey = library_grey(rgb)
        cases = [
            ("bgr", swap_red_blue(rgb)),
            ("rgba", with_alpha(rgb)),
            ("bgra", with_alpha(swap_red_blue(rgb))),
            ("gray", grey),
            ("rgb", inside_garbage(rgb)[1]),
            ("bgr", inside_garbage(swap_red_blue(rgb), seed=9)[1]),
            ("gray", inside_garbage(grey)[1]),
        ]
        for name, frame in cases:
            with self.subTest(format=name, contiguous=frame.flags["C_CONTIGUOUS"]):
                same_markers(self, ostrel.detect(frame, format=name), expected)

    def test_several_markers_best_first(self):
        markers = ostrel.detect(two_markers())
        self.assertEqual(len(markers), 2)
        self.assertGreaterEqual(markers[0].score, markers[1].score)
        centres = sorted(float(m.outer[:, 0].mean()) for m in markers)
        self.assertLess(centres[0], 320)
        self.assertGreater(centres[1], 320)


@needs_function("ostrel_detect")
class OptionsAndReports(unittest.TestCase):
    def test_capacity_limits_the_list_but_not_the_count(self):
        frame = two_markers()
        with ostrel.Detector() as detector:
            both = detector.detect(frame)
            self.assertEqual(detector.report.found, 2)
            one = detector.detect(frame, capacity=1)
            self.assertEqual(detector.report.found, 2)
            none = detector.detect(frame, capacity=0)
            self.assertEqual(detector.report.found, 2)
        same_markers(self, one, both[:1])
        self.assertEqual(none, [])

    def test_reports_are_deterministic(self):
        with ostrel.Detector() as detector:
            self.assertEqual(detector.report, ostrel.Report(False, 0, 0, 0))
            detector.detect(marker_frame())
            first = detector.report
            detector.detect(marker_frame())
            self.assertEqual(detector.report, first)
        self.assertFalse(first.budget_spent)
        self.assertEqual(first.found, 1)
        self.assertGreaterEqual(first.candidates, 1)
        self.assertGreater(first.work, 0)

    def test_a_spent_budget_is_reported(self):
        with ostrel.Detector() as detector:
            detector.detect(marker_frame(), work_budget=1)
            self.assertTrue(detector.report.budget_spent)
            self.assertEqual(len(detector.detect(marker_frame(), work_budget=0)), 1)
            self.assertFalse(detector.report.budget_spent)

    def test_a_negative_budget_is_units_per_pixel(self):
        # One unit a pixel is what the frame passes spend; the default, ten,
        # leaves the search room to finish; too many to count is no limit.
        with ostrel.Detector() as detector:
            self.assertEqual(detector.detect(marker_frame(), work_budget=-1), [])
            self.assertTrue(detector.report.budget_spent)
            for budget in (-10, np.int64(-10), -(2**63)):
                with self.subTest(budget=budget):
                    self.assertEqual(len(detector.detect(marker_frame(), work_budget=budget)), 1)
                    self.assertFalse(detector.report.budget_spent)

    def test_a_minimum_score_above_the_markers_reports_nothing(self):
        marker = ostrel.detect(marker_frame())[0]
        same_markers(self, ostrel.detect(marker_frame(), min_score=marker.score), [marker])
        if marker.score < 1.0:
            above = float(np.nextafter(np.float32(marker.score), np.float32(2)))
            self.assertEqual(ostrel.detect(marker_frame(), min_score=above), [])

    def test_bad_options_raise(self):
        frame = marker_frame()
        cases = [
            ({"min_score": -0.5}, ValueError, "ostrel_detect"),
            ({"min_score": 1.5}, ValueError, "ostrel_detect"),
            ({"min_score": "high"}, ValueError, "could not convert"),
            ({"work_budget": -(2**63) - 1}, ValueError, "work_budget"),
            ({"work_budget": 2**63}, ValueError, "work_budget"),
            ({"work_budget": 2.5}, TypeError, "work_budget"),
            ({"capacity": -1}, ValueError, "capacity"),
            ({"capacity": 1.0}, ValueError, "capacity"),
        ]
        for options, error, message in cases:
            with self.subTest(**options):
                with self.assertRaisesRegex(error, message):
                    ostrel.detect(frame, **options)


@needs_function("ostrel_detect")
class Names(unittest.TestCase):
    """detect is the validated detection, as in C, C# and JavaScript; find_pattern is findPattern's answer."""

    def test_detect_gives_markers_and_find_pattern_corners(self):
        frame = marker_frame()
        with ostrel.Detector() as detector:
            markers = detector.detect(frame)
            corners = detector.find_pattern(frame)
        self.assertIsInstance(markers, list)
        self.assertIsInstance(markers[0], ostrel.Marker)
        self.assertIsInstance(corners, ostrel.Corners)
        self.assertIsInstance(ostrel.detect(frame)[0], ostrel.Marker)
        self.assertIsInstance(ostrel.find_pattern(frame), ostrel.Corners)

    def test_find_markers_is_detect_with_a_deprecation_warning(self):
        frame = marker_frame()
        expected = ostrel.detect(frame, min_score=0.6, capacity=2)
        with ostrel.Detector() as detector:
            calls = {
                "ostrel.find_markers": lambda: ostrel.find_markers(frame, min_score=0.6, capacity=2),
                "Detector.find_markers": lambda: detector.find_markers(frame, min_score=0.6, capacity=2),
            }
            for name, call in calls.items():
                with self.subTest(name):
                    with warnings.catch_warnings(record=True) as caught:
                        warnings.simplefilter("always")
                        got = call()
                    same_markers(self, got, expected)
                    self.assertEqual([w.category for w in caught], [DeprecationWarning])
                    self.assertIn("find_markers is now called detect", str(caught[0].message))
                    # Reported at the caller's line, not inside the package.
                    self.assertEqual(caught[0].filename, __file__)

    def test_the_new_names_do_not_warn(self):
        frame = marker_frame()
        with warnings.catch_warnings():
            warnings.simplefilter("error")
            with ostrel.Detector() as detector:
                detector.detect(frame)
                detector.find_pattern(frame)
            ostrel.detect(frame)
            ostrel.find_pattern(frame)


if __name__ == "__main__":
    unittest.main()
