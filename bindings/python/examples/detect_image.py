"""Prints findPattern's corners and every validated marker (sub-pixel corners,
id and score) in image files, as OpenCV reads them:

    python3 detect_image.py IMAGE...

OpenCV hands out frames as BGR rows, which the detector reads as they are.
"""

import sys

import cv2

import ostrel


def pairs(points):
    return " ".join(f"({x},{y})" for x, y in points.tolist())


def sub_pixel(points):
    return " ".join(f"({x:.2f},{y:.2f})" for x, y in points.tolist())


def main(paths):
    with ostrel.Detector() as detector:  # one detector for the whole stream
        for path in paths:
            frame = cv2.imread(path, cv2.IMREAD_COLOR)
            if frame is None:
                print(f"{path}: cannot read the image", file=sys.stderr)
                return 1
            corners = detector.find_pattern(frame, format="bgr")
            if corners is None:
                print(f"{path}: no marker")
            else:
                print(f"{path}: marker outer {pairs(corners.outer)} inner {pairs(corners.inner)}")
            for marker in detector.detect(frame, format="bgr"):
                outer, inner = sub_pixel(marker.outer), sub_pixel(marker.inner)
                print(f"  validated: id {marker.id} score {marker.score:.3f} outer {outer} inner {inner}")
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: detect_image.py IMAGE...")
    sys.exit(main(sys.argv[1:]))
