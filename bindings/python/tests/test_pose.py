"""ostrel.estimate_pose on corners and on markers rendered with a known camera and pose."""

import unittest

import numpy as np

import ostrel
from frames import (
    cv2,
    inner_corners_of,
    needs_function,
    needs_opencv,
    outer_corners_of,
    posed_marker_frame,
    project,
    rotation,
)

FX, FY, CX, CY = 600.0, 610.0, 320.0, 240.0
SIDE = 0.1  # metres

# (rotation about x, y, z in degrees, translation in metres): the marker
# tilted up to about 35 degrees, turned, off the axis, at 120..260 px a side.
POSES = [
    ((0, 0, 0), (0.0, 0.0, 0.5)),
    ((25, -15, 10), (0.02, -0.03, 0.45)),
    ((-30, 10, 120), (-0.05, 0.04, 0.4)),
    ((10, 32, -75), (0.03, 0.02, 0.3)),
    ((-20, -25, 200), (0.0, -0.01, 0.28)),
]


def rotation_error_degrees(a, b):
    cosine = (np.trace(a.T @ b) - 1) / 2
    return float(np.degrees(np.arccos(np.clip(cosine, -1.0, 1.0))))


def marker_seen(truth_r, truth_t, project_points):
    """A Marker whose corners are the exact images of the printed ones."""
    outer = project_points(outer_corners_of(SIDE), truth_r, truth_t)
    inner = project_points(inner_corners_of(SIDE), truth_r, truth_t)
    return ostrel.Marker(outer.astype(np.float32), inner.astype(np.float32), 1.0)


def pinhole(points, r, t):
    return project(points, r, t, FX, FY, CX, CY)


@needs_function("ostrel_estimate_pose")
class EstimatePose(unittest.TestCase):
    camera = ostrel.Camera(FX, FY, CX, CY)

    def check_pose(self, pose, truth_r, truth_t, degrees, fraction, pixels):
        self.assertIsNotNone(pose)
        self.assertEqual(pose.rotation.shape, (3, 3))
        self.assertEqual(pose.translation.shape, (3,))
        np.testing.assert_allclose(pose.rotation @ pose.rotation.T, np.eye(3), atol=1e-9)
        self.assertLess(rotation_error_degrees(pose.rotation, truth_r), degrees)
        self.assertLess(np.linalg.norm(pose.translation - truth_t), fraction * np.linalg.norm(truth_t))
        self.assertLess(pose.reprojection_error, pixels)

    def test_exact_corners_give_the_pose(self):
        for angles, translation in POSES:
            truth_r, truth_t = rotation(*angles), np.array(translation)
            with self.subTest(angles=angles, translation=translation):
                pose = ostrel.estimate_pose(marker_seen(truth_r, truth_t, pinhole), self.camera, SIDE)
                # float corners carry about 1e-5 px of rounding
                self.check_pose(pose, truth_r, truth_t, degrees=0.01, fraction=1e-4, pixels=1e-3)

    @needs_opencv
    def test_the_distortion_terms_in_their_order(self):
        distortion = np.array([-0.12, 0.05, 0.002, -0.0015, -0.01])  # k1, k2, p1, p2, k3
        matrix = np.array([[FX, 0, CX], [0, FY, CY], [0, 0, 1]])
        camera = ostrel.Camera.from_matrix(matrix, distortion)

        def distorted(points, r, t):
            image, _ = cv2.projectPoints(points, cv2.Rodrigues(r)[0], t, matrix, distortion)
            return image.reshape(-1, 2)

        for angles, translation in POSES[1:3]:
            truth_r, truth_t = rotation(*angles), np.array(translation)
            marker = marker_seen(truth_r, truth_t, distorted)
            with self.subTest(angles=angles):
                self.check_pose(ostrel.estimate_pose(marker, camera, SIDE), truth_r, truth_t, 0.05, 1e-3, 0.01)
                # Without the distortion the same corners fit worse.
                plain = ostrel.estimate_pose(marker, self.camera, SIDE)
                self.assertGreater(plain.reprojection_error, 0.05)

    def test_the_side_sets_the_unit_of_the_translation(self):
        angles, translation = POSES[1]
        marker = marker_seen(rotation(*angles), np.array(translation), pinhole)
        metres = ostrel.estimate_pose(marker, self.camera, SIDE)
        millimetres = ostrel.estimate_pose(marker, self.camera, SIDE * 1000)
        np.testing.assert_allclose(millimetres.translation, metres.translation * 1000, rtol=1e-6)
        np.testing.assert_allclose(millimetres.rotation, metres.rotation, atol=1e-6)

    def test_bad_arguments_raise(self):
        marker = marker_seen(np.eye(3), np.array([0, 0, 0.5]), pinhole)
        cases = [
            ((marker, ostrel.Camera(0, FY, CX, CY), SIDE), ValueError, "ostrel_estimate_pose"),
            ((marker, ostrel.Camera(FX, FY, CX, float("nan")), SIDE), ValueError, "ostrel_estimate_pose"),
            ((marker, self.camera, 0.0), ValueError, "ostrel_estimate_pose"),
            ((marker, self.camera, -SIDE), ValueError, "ostrel_estimate_pose"),
            ((marker, (FX, FY, CX, CY), SIDE), TypeError, "ostrel.Camera"),
            ((ostrel.Marker(np.zeros((3, 2)), np.zeros((4, 2)), 1.0), self.camera, SIDE), ValueError, "4 x 2"),
            ((ostrel.Marker(marker.outer, marker.inner[:, :1], 1.0), self.camera, SIDE), ValueError, "4 x 2"),
        ]
        for arguments, error, message in cases:
            with self.subTest(arguments=arguments[1:]):
                with self.assertRaisesRegex(error, message):
                    ostrel.estimate_pose(*arguments)

    def test_corners_no_pose_fits_give_none(self):
        collapsed = ostrel.Marker(np.full((4, 2), 100.0), np.full((4, 2), 100.0), 1.0)
        self.assertIsNone(ostrel.estimate_pose(collapsed, self.camera, SIDE))

    @needs_function("ostrel_detect")
    def test_rendered_markers_found_and_posed(self):
        for angles, translation in POSES:
            truth_r, truth_t = rotation(*angles), np.array(translation)
            frame = posed_marker_frame(truth_r, truth_t, SIDE, FX, FY, CX, CY)
            with self.subTest(angles=angles, translation=translation):
                markers = ostrel.detect(frame)
                self.assertEqual(len(markers), 1)
                np.testing.assert_allclose(markers[0].outer, pinhole(outer_corners_of(SIDE), truth_r, truth_t), atol=0.5)
                pose = ostrel.estimate_pose(markers[0], self.camera, SIDE)
                self.check_pose(pose, truth_r, truth_t, degrees=1.0, fraction=0.01, pixels=0.5)


class Cameras(unittest.TestCase):
    def test_from_an_opencv_camera_matrix(self):
        matrix = [[610.0, 0.0, 322.5], [0.0, 605.0, 241.0], [0.0, 0.0, 1.0]]
        camera = ostrel.Camera.from_matrix(matrix, [0.1, -0.2, 0.001, 0.002, 0.05, 0.7, 0.8, 0.9])
        self.assertEqual(camera, ostrel.Camera(610.0, 605.0, 322.5, 241.0, (0.1, -0.2, 0.001, 0.002, 0.05)))
        self.assertEqual(ostrel.Camera(1, 2, 3, 4, (0.1,)).distortion, (0.1, 0.0, 0.0, 0.0, 0.0))
        with self.assertRaisesRegex(ValueError, "3 x 3"):
            ostrel.Camera.from_matrix(np.eye(4))
        with self.assertRaisesRegex(ValueError, "at most five"):
            ostrel.Camera(1, 2, 3, 4, (0,) * 6)


if __name__ == "__main__":
    unittest.main()
