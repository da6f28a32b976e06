"""The example program prints what ostrel-detect prints for the same image."""

import os
import re
import subprocess
import sys
import unittest

from frames import SAMPLE, SOURCE_ROOT, detect_tool, needs_opencv

EXAMPLE = SOURCE_ROOT / "bindings" / "python" / "examples" / "detect_image.py"


def corners_in(text):
    return re.findall(r"\(-?\d+,-?\d+\)", text)


@needs_opencv
class Example(unittest.TestCase):
    def test_the_sample_as_ostrel_detect_sees_it(self):
        tool = detect_tool()
        if tool is None:
            self.skipTest("OSTREL_DETECT_TOOL does not name the ostrel-detect program")
        reference = subprocess.run([tool, "--compat", str(SAMPLE)], capture_output=True, text=True)
        if reference.returncode == 2:  # a tool that gives findPattern's answer without being asked
            reference = subprocess.run([tool, str(SAMPLE)], capture_output=True, text=True)
        self.assertEqual(reference.returncode, 0, reference.stderr)
        example = subprocess.run([sys.executable, str(EXAMPLE), str(SAMPLE)], capture_output=True, text=True,
                                 env=dict(os.environ))
        self.assertEqual(example.returncode, 0, example.stderr)
        self.assertEqual(len(corners_in(example.stdout)), 8, example.stdout)
        self.assertEqual(corners_in(example.stdout), corners_in(reference.stdout))

    def test_an_unreadable_file_is_reported(self):
        example = subprocess.run([sys.executable, str(EXAMPLE), "/nonexistent.png"], capture_output=True, text=True)
        self.assertEqual(example.returncode, 1)
        self.assertIn("cannot read", example.stderr)


if __name__ == "__main__":
    unittest.main()
