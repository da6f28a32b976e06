"""Detectors in threads: every answer the same as the serial one."""

import gc
import threading
import unittest
import weakref

import numpy as np

import ostrel
from frames import coloured_marker_frame, inside_garbage, marker_frame, swap_red_blue, with_alpha

THREADS = 8
ROUNDS = 6


def thread_frames():
    """Different frames for different threads: sizes, places, formats, views."""
    frames = []
    for i in range(THREADS):
        width, height = 320 + 37 * i, 240 + 23 * i
        side = 90 + 11 * i
        frame = marker_frame(width=width, height=height, left=40 + 9 * i, top=30 + 7 * i, side=side)
        if i % 4 == 1:
            frames.append((swap_red_blue(frame), "bgr"))
        elif i % 4 == 2:
            frames.append((inside_garbage(frame, seed=i)[1], "rgb"))
        elif i % 4 == 3:
            frames.append((with_alpha(swap_red_blue(frame)), "bgra"))
        else:
            frames.append((frame, "rgb"))
    frames.append((coloured_marker_frame(), "rgb"))
    frames.append((np.full((200, 300, 3), 90, dtype=np.uint8), "rgb"))  # nothing to find
    return frames


def answer(corners):
    return None if corners is None else (corners.outer.tolist(), corners.inner.tolist())


def run_threads(work):
    """Runs work(index) in THREADS threads started together; returns what each raised."""
    errors = []
    start = threading.Barrier(THREADS)

    def body(index):
        try:
            start.wait()
            work(index)
        except BaseException as error:  # reported to the test below
            errors.append((index, repr(error)))

    threads = [threading.Thread(target=body, args=(i,)) for i in range(THREADS)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return errors


class Threads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.frames = thread_frames()
        with ostrel.Detector() as detector:
            cls.serial = [answer(detector.find_pattern(frame, format=fmt)) for frame, fmt in cls.frames]
        assert sum(a is not None for a in cls.serial) >= THREADS, "the frames must have markers to compare"

    def check_results(self, errors, results):
        self.assertEqual(errors, [])
        for index, got in results.items():
            with self.subTest(thread=index):
                self.assertEqual(got, [self.serial[(index + r) % len(self.frames)] for r in range(len(got))])

    def test_one_detector_per_thread(self):
        results = {}

        def work(index):
            got = results[index] = []
            with ostrel.Detector() as detector:
                for r in range(ROUNDS * len(self.frames)):
                    frame, fmt = self.frames[(index + r) % len(self.frames)]
                    got.append(answer(detector.find_pattern(frame, format=fmt)))

        self.check_results(run_threads(work), results)

    def test_the_module_functions_from_any_thread(self):
        results = {}

        def work(index):
            got = results[index] = []
            for r in range(ROUNDS * len(self.frames)):
                frame, fmt = self.frames[(index + r) % len(self.frames)]
                got.append(answer(ostrel.find_pattern(frame, format=fmt)))

        self.check_results(run_threads(work), results)

    def test_one_detector_shared_by_threads_takes_them_in_turn(self):
        results = {}
        with ostrel.Detector() as detector:

            def work(index):
                got = results[index] = []
                for r in range(ROUNDS * len(self.frames)):
                    frame, fmt = self.frames[(index + r) % len(self.frames)]
                    got.append(answer(detector.find_pattern(frame, format=fmt)))

            errors = run_threads(work)
        self.check_results(errors, results)

    def test_a_detector_closed_by_another_thread_refuses_cleanly(self):
        detector = ostrel.Detector()
        frame, fmt = self.frames[0]
        outcomes = []

        def work(index):
            if index == 0:
                detector.close()
                return
            for _ in range(ROUNDS):
                try:
                    outcomes.append(answer(detector.find_pattern(frame, format=fmt)) == self.serial[0])
                except RuntimeError as error:
                    outcomes.append("closed" in str(error))

        self.assertEqual(run_threads(work), [])
        self.assertTrue(outcomes)
        self.assertTrue(all(outcomes), outcomes)
        self.assertTrue(detector.closed)

    def test_a_threads_own_detector_ends_with_the_thread(self):
        seen = []

        def work():
            ostrel.find_pattern(self.frames[0][0])
            seen.append(weakref.ref(ostrel._thread_detector()))
            seen.append(ostrel._thread_detector()._finalizer)

        for _ in range(2):
            t = threading.Thread(target=work)
            t.start()
            t.join()
        gc.collect()
        self.assertEqual(len(seen), 4)
        self.assertIsNone(seen[0]())
        self.assertFalse(seen[1].alive)
        self.assertFalse(seen[3].alive)


if __name__ == "__main__":
    unittest.main()
