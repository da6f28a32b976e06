"""The example program prints findPattern's answer as ostrel-detect prints it, then the validated marker."""

import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

from frames import SAMPLE, SOURCE_ROOT, detect_tool, needs_opencv

EXAMPLE = SOURCE_ROOT / "bindings" / "python" / "examples" / "detect_image.py"
GUIDE = SOURCE_ROOT / "docs" / "python.md"


def printed_example():
    """The Python block docs/python.md shows for the example."""
    text = GUIDE.read_text()
    start = text.index("```python\n", text.index("The example `bindings/python/examples/detect_image.py`"))
    start += len("```python\n")
    return text[start : text.index("```", start)]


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
        self.assertRegex(validated[0], r"^  validated: id 0 score [01]\.\d{3} outer( \([\d.]+,[\d.]+\)){4} inner( \([\d.]+,[\d.]+\)){4}$")

    def test_the_guide_prints_the_example_as_it_is_and_it_runs(self):
        source = EXAMPLE.read_text()
        body = source[source.index('"""', 3) + 3 :].lstrip("\n")  # after the opening comment
        printed = printed_example()
        self.assertEqual(printed, body, "docs/python.md shows another example than examples/detect_image.py")
        self.assertIn('if __name__ == "__main__":', printed)
        with tempfile.TemporaryDirectory() as folder:
            script = pathlib.Path(folder) / "printed.py"
            script.write_text(printed)
            run = subprocess.run([sys.executable, str(script), str(SAMPLE)], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertTrue(run.stdout.startswith(f"{SAMPLE}: marker outer "), run.stdout)
        self.assertIn("\n  validated: id 0 score ", run.stdout)

    def test_an_unreadable_file_is_reported(self):
        example = subprocess.run([sys.executable, str(EXAMPLE), "/nonexistent.png"], capture_output=True, text=True)
        self.assertEqual(example.returncode, 1)
        self.assertIn("cannot read", example.stderr)


if __name__ == "__main__":
    unittest.main()
