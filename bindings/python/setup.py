"""pip install ./bindings/python: the ostrel package with the shared library inside it.

The library is built from this source tree with CMake (the target ostrel
only, in the package's build folder), unless OSTREL_LIBRARY names a library
already built, which is then copied as it is. Offline, with the system's
setuptools: pip install --no-build-isolation ./bindings/python
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

HERE = pathlib.Path(__file__).resolve().parent
SOURCE_ROOT = HERE.parents[1]
LIBRARY_NAME = {"win32": "ostrel.dll", "darwin": "libostrel.dylib"}.get(sys.platform, "libostrel.so")


def project_version():
    text = (SOURCE_ROOT / "CMakeLists.txt").read_text()
    match = re.search(r"project\(\s*ostrel\s+VERSION\s+([0-9.]+)", text)
    if not match:
        raise RuntimeError(f"no project(ostrel VERSION ...) in {SOURCE_ROOT / 'CMakeLists.txt'}")
    return match.group(1)


def run(command):
    print(" ".join(str(part) for part in command), flush=True)
    subprocess.run([str(part) for part in command], check=True)


def built_library(build_dir):
    """Builds the shared library with CMake in build_dir; returns its path."""
    if shutil.which("cmake") is None:
        raise RuntimeError("building the ostrel library needs cmake (or set OSTREL_LIBRARY to a built one)")
    configure = ["cmake", "-S", SOURCE_ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                 "-DOSTREL_BUILD_SHARED=ON", "-DOSTREL_BUILD_TESTS=OFF"]
    if shutil.which("ninja") and not (build_dir / "CMakeCache.txt").exists():
        configure += ["-G", "Ninja"]
    run(configure)
    jobs = str(min(os.cpu_count() or 1, 4))
    run(["cmake", "--build", build_dir, "--target", "ostrel", "-j", jobs])
    # The versioned file itself, not the links to it.
    found = [p for p in (build_dir / "src").glob(LIBRARY_NAME + "*") if p.is_file() and not p.is_symlink()]
    if len(found) != 1:
        raise RuntimeError(f"expected one built library in {build_dir / 'src'}, found {found}")
    return found[0]


class BuildWithLibrary(build_py):
    """Puts the shared library into the package beside its Python files."""

    def run(self):
        super().run()
        explicit = os.environ.get("OSTREL_LIBRARY")
        if explicit:
            library = pathlib.Path(explicit)
            if not library.is_file():
                raise RuntimeError(f"OSTREL_LIBRARY names {explicit!r}, which is not a file")
        else:
            library = built_library(pathlib.Path(self.build_lib).resolve().parent / "cmake")
        target = pathlib.Path(self.build_lib) / "ostrel" / LIBRARY_NAME
        shutil.copyfile(library, target)
        print(f"copied {library} to {target}", flush=True)


class BinaryDistribution(Distribution):
    """The wheel holds a compiled library: tag it for this platform."""

    def has_ext_modules(self):
        return True


setup(
    name="ostrel",
    version=project_version(),
    description="Finds the Ostrel printed marker in camera frames (ctypes binding of the C library)",
    license="MIT",
    license_files=["LICENSE"],  # the tree's LICENSE, through a link beside this file
    classifiers=["License :: OSI Approved :: MIT License"],
    packages=["ostrel"],
    python_requires=">=3.8",
    install_requires=["numpy"],
    cmdclass={"build_py": BuildWithLibrary},
    distclass=BinaryDistribution,
    zip_safe=False,
)
