"""ostrel.estimate_pose on markers rendered with a known camera and pose."""

import unittest

import numpy as np

import ostrel
from frames import needs_function, outer_corners_of, posed_marker_frame, project, rotation

FX, FY, CX, CY = 600.0, 600.0, 320.0, 240.0
SIDE = 0.1  # metres

# (rotation about x, y, z in degrees, translation in metres): the marker
# tilted up to about 35 degrees, turned, off the axis, at 120..260 px a side.
POSES = [
    ((0, 0, 0), (0.0, 0.0, 0.5)),
    ((25, -15, 10), (0.02, -0.03, 0.45)),
    ((-30, 10, 120), (-0.05, 0.04, 0.4)),
    ((10, 32, -75), (0.03, 0.02, 0.3)),
    ((-20, -25, 200), (0.0, 0.05, 0.25)),
]


def rotation_error_degrees(a, b):
    cosine = (np.trace(a.T @ b) - 1) / 2
    return float(np.degrees(np.arccos(np.clip(cosine, -1.0, 1.0))))


@needs_function("ostrel_estimate_pose")
@needs_function("ostrel_detect")
class EstimatePose(unittest.TestCase):
    camera = ostrel.Camera(FX, FY, CX, CY)

    def test_rendered_poses_are_recovered(self):
        for angles, translation in POSES:
            truth_r, truth_t = rotation(*angles), np.array(translation)
            frame = posed_marker_frame(truth_r, truth_t, SIDE, FX, FY, CX, CY)
            with self.subTest(angles=angles, translation=translation):
                markers = ostrel.find_markers(frame)
                self.assertEqual(len(markers), 1)
                truth_corners = project(outer_corners_of(SIDE), truth_r, truth_t, FX, FY, CX, CY)
                np.testing.assert_allclose(markers[0].outer, truth_corners, atol=0.5)
                pose = ostrel.estimate_pose(markers[0], self.camera, SIDE)
                self.assertIsNotNone(pose)
                self.assertEqual(pose.rotation.shape, (3, 3))
                np.testing.assert_allclose(pose.rotation @ pose.rotation.T, np.eye(3), atol=1e-9)
                self.assertLess(rotation_error_degrees(pose.rotation, truth_r), 1.0)
                distance = np.linalg.norm(truth_t)
                self.assertLess(np.linalg.norm(pose.translation - truth_t), 0.01 * distance)
                self.assertLess(pose.reprojection_error, 0.5)

    def test_the_side_sets_the_unit_of_the_translation(self):
        angles, translation = POSES[1]
        frame = posed_marker_frame(rotation(*angles), np.array(translation), SIDE, FX, FY, CX, CY)
        marker = ostrel.find_markers(frame)[0]
        metres = ostrel.estimate_pose(marker, self.camera, SIDE)
        millimetres = ostrel.estimate_pose(marker, self.camera, SIDE * 1000)
        np.testing.assert_allclose(millimetres.translation, metres.translation * 1000, rtol=1e-9)
        np.testing.assert_allclose(millimetres.rotation, metres.rotation, atol=1e-9)

    def test_bad_arguments_raise(self):
        marker = ostrel.Marker(np.array(project(outer_corners_of(SIDE), np.eye(3), np.array([0, 0, 0.5]), FX, FY, CX, CY)),
                               np.zeros((4, 2)), 1.0)
        cases = [
            ((marker, ostrel.Camera(0, FY, CX, CY), SIDE), ValueError, "ostrel_estimate_pose"),
            ((marker, self.camera, 0.0), ValueError, "ostrel_estimate_pose"),
            ((marker, self.camera, -SIDE), ValueError, "ostrel_estimate_pose"),
            ((marker, (FX, FY, CX, CY), SIDE), TypeError, "ostrel.Camera"),
            ((ostrel.Marker(np.zeros((3, 2)), np.zeros((4, 2)), 1.0), self.camera, SIDE), ValueError, "4 x 2"),
        ]
        for arguments, error, message in cases:
            with self.subTest(arguments=arguments[1:]):
                with self.assertRaisesRegex(error, message):
                    ostrel.estimate_pose(*arguments)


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
