"""The example program prints findPattern's answer as ostrel-detect prints it, then the validated marker."""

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
        first, *validated = example.stdout.splitlines()
        self.assertEqual(len(corners_in(first)), 8, example.stdout)
        self.assertEqual(corners_in(first), corners_in(reference.stdout.splitlines()[0]))
        self.assertEqual(len(validated), 1, example.stdout)
        self.assertRegex(validated[0], r"^  validated: score [01]\.\d{3} outer( \([\d.]+,[\d.]+\)){4} inner( \([\d.]+,[\d.]+\)){4}$")

    def test_an_unreadable_file_is_reported(self):
        example = subprocess.run([sys.executable, str(EXAMPLE), "/nonexistent.png"], capture_output=True, text=True)
        self.assertEqual(example.returncode, 1)
        self.assertIn("cannot read", example.stderr)


if __name__ == "__main__":
    unittest.main()
