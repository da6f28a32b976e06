"""Which shared library the package loads, and what it says when it cannot."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

import ostrel


def run_python(code, env, cwd=None):
    return subprocess.run([sys.executable, "-c", code], env=env, cwd=cwd, capture_output=True, text=True)


class FindingTheLibrary(unittest.TestCase):
    def test_a_wrong_ostrel_library_says_so(self):
        env = dict(os.environ, OSTREL_LIBRARY="/nonexistent/libostrel.so")
        result = run_python("import ostrel, numpy; ostrel.find_pattern(numpy.zeros((8, 8, 3), numpy.uint8))", env)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("OSTREL_LIBRARY names '/nonexistent/libostrel.so'", result.stderr)

    def test_a_library_next_to_the_package_comes_before_the_build_tree(self):
        package = pathlib.Path(ostrel.__file__).parent
        with tempfile.TemporaryDirectory() as tmp:
            copy = pathlib.Path(tmp) / "ostrel"
            shutil.copytree(package, copy, ignore=shutil.ignore_patterns("__pycache__"))
            shutil.copy(os.environ["OSTREL_LIBRARY"], copy / "libostrel.so")
            env = {k: v for k, v in os.environ.items() if k != "OSTREL_LIBRARY"}
            env["PYTHONPATH"] = tmp
            code = "import ostrel, ostrel._library as l, numpy; print(l.find_library()); ostrel.find_pattern(numpy.zeros((8, 8, 3), numpy.uint8))"
            result = run_python(code, env, cwd=tmp)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout.strip(), str(copy / "libostrel.so"))

    def test_the_named_library_is_the_one_loaded(self):
        result = run_python("import ostrel._library as l; print(l.load().path)", dict(os.environ))
        self.assertEqual(result.stdout.strip(), os.environ["OSTREL_LIBRARY"], result.stderr)

    def test_a_function_the_library_lacks_is_named_when_used(self):
        # The C library's own allocator stands in for a library built from
        # older sources: it loads, but has none of the ostrel_ functions.
        libc = next((p for p in ("/lib/x86_64-linux-gnu/libc.so.6", "/lib/i386-linux-gnu/libc.so.6") if os.path.exists(p)), None)
        if libc is None:
            self.skipTest("no libc.so.6 at a known path")
        env = dict(os.environ, OSTREL_LIBRARY=libc)
        result = run_python("import ostrel, numpy; ostrel.find_pattern(numpy.zeros((8, 8, 3), numpy.uint8))", env)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("has no function ostrel_detector_create", result.stderr)


if __name__ == "__main__":
    unittest.main()
