"""Frames per second of Detector.find_pattern on one thread and on several at
once, side by side in one run, on the sample frame read by OpenCV as BGR, and
the time of a call on a 1 x 1 frame (what the binding adds to the library's):

    PYTHONPATH=bindings/python /usr/bin/python3 bindings/python/bench/threads.py [THREADS] [SECONDS]

Each thread has its own detector; the library runs without the interpreter's
lock, so the rate should grow with the threads up to the machine's cores.
"""

import os
import pathlib
import sys
import threading
import time
import timeit

import cv2
import numpy as np

import ostrel

SAMPLE = pathlib.Path(__file__).resolve().parents[3] / "samples" / "sample.png"


def frames_per_second(threads, seconds, frame):
    counts = [0] * threads
    start = threading.Barrier(threads + 1)
    stop = threading.Event()

    def work(index):
        with ostrel.Detector() as detector:
            detector.find_pattern(frame, format="bgr")  # warm: buffers grown
            start.wait()
            while not stop.is_set():
                detector.find_pattern(frame, format="bgr")
                counts[index] += 1

    pool = [threading.Thread(target=work, args=(i,)) for i in range(threads)]
    for t in pool:
        t.start()
    start.wait()
    began = time.perf_counter()
    time.sleep(seconds)
    stop.set()
    for t in pool:
        t.join()
    return sum(counts) / (time.perf_counter() - began)


def main():
    threads = int(sys.argv[1]) if len(sys.argv) > 1 else min(4, os.cpu_count() or 1)
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0
    frame = cv2.imread(str(SAMPLE), cv2.IMREAD_COLOR)
    one = frames_per_second(1, seconds, frame)
    many = frames_per_second(threads, seconds, frame)
    height, width = frame.shape[:2]
    print(f"{width}x{height} BGR, Detector.find_pattern: 1 thread {one:.0f} frames/s, "
          f"{threads} threads {many:.0f} frames/s ({many / one:.2f}x)")
    tiny = np.zeros((1, 1, 3), dtype=np.uint8)
    with ostrel.Detector() as detector:
        calls = 20000
        call = timeit.timeit(lambda: detector.find_pattern(tiny), number=calls) / calls
    print(f"1x1 frame, Detector.find_pattern: {call * 1e6:.1f} us a call")


if __name__ == "__main__":
    main()
