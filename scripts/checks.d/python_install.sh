#!/usr/bin/env bash
# pip install ./bindings/python, offline, into a fresh virtual environment of
# Debian's python3 that sees the system's numpy and OpenCV
# (--system-site-packages): the package must come with its own copy of the
# shared library, built from this tree, and pass the binding's tests from
# outside the source tree. Uninstalling must take the library away too.
#
# Without Debian's python3, venv, setuptools, wheel or numpy the check says
# SKIPPED and passes; under CI (CI=true), which installs them through
# .ci/packages.d, their absence fails it.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
python=/usr/bin/python3  # Debian's, whose packages hold numpy and OpenCV

check_name=python_install
source scripts/checks.d/lib/check.sh
check_skip_note="so pip install ./bindings/python was not tested (scripts/setup.sh bindings installs what it needs)"

[ -x "$python" ] || check_skip "$python (package python3) is not installed"
"$python" -c "import ensurepip" 2>/dev/null || check_skip "venv for $python (package python3-venv) is not installed"
for module in setuptools:python3-setuptools wheel:python3-wheel numpy:python3-numpy; do
  "$python" -c "import ${module%%:*}" 2>/dev/null || check_skip "${module%%:*} for $python (package ${module#*:}) is not installed"
done

work=$(mktemp -d /tmp/ostrel-pip.XXXXXX)
trap 'rm -rf "$work"' EXIT
venv=$work/venv
"$python" -m venv --system-site-packages "$venv"

echo "-- pip install --no-build-isolation --no-index ./bindings/python (builds the library with CMake)"
env -u OSTREL_LIBRARY -u PYTHONPATH "$venv/bin/python" -m pip install --no-build-isolation --no-index \
  --no-cache-dir --quiet --disable-pip-version-check ./bindings/python >"$work/pip.log" 2>&1 ||
  { cat "$work/pip.log" >&2; check_fail "pip install ./bindings/python failed (log above)"; }

echo "-- the installed package loads the library inside it"
site=$("$venv/bin/python" -c "import sysconfig; print(sysconfig.get_paths()['purelib'])")
package=$site/ostrel
loaded=$(cd "$work" && env -u OSTREL_LIBRARY -u PYTHONPATH "$venv/bin/python" -c \
  "import ostrel, ostrel._library as l; print(ostrel.__file__); print(l.load().path)")
[ "$(sed -n 1p <<<"$loaded")" = "$package/__init__.py" ] || check_fail "imported $(sed -n 1p <<<"$loaded"), not the installed package"
[ "$(sed -n 2p <<<"$loaded")" = "$package/libostrel.so" ] || check_fail "loaded $(sed -n 2p <<<"$loaded"), not the package's own library"
echo "   $package/libostrel.so"

echo "-- the licence ships in the installed package, the wheel and the source archive"
"$venv/bin/python" -c "
import importlib.metadata, pathlib, sys
shipped = importlib.metadata.distribution('ostrel').read_text('LICENSE')
sys.exit(shipped != pathlib.Path('$root/LICENSE').read_text())
" || check_fail "the installed package's metadata lacks the tree's LICENSE"
env -u OSTREL_LIBRARY -u PYTHONPATH "$venv/bin/python" -m pip wheel --no-build-isolation --no-index --no-deps \
  --no-cache-dir --quiet --disable-pip-version-check -w "$work/wheel" ./bindings/python >"$work/pip.log" 2>&1 ||
  { cat "$work/pip.log" >&2; check_fail "pip wheel ./bindings/python failed (log above)"; }
(cd bindings/python && env -u OSTREL_LIBRARY -u PYTHONPATH "$venv/bin/python" setup.py -q sdist -d "$work/sdist") \
  >"$work/sdist.log" 2>&1 || { cat "$work/sdist.log" >&2; check_fail "setup.py sdist failed (log above)"; }
"$venv/bin/python" -c "
import glob, pathlib, sys, tarfile, zipfile
licence = pathlib.Path('$root/LICENSE').read_bytes()
wheel = zipfile.ZipFile(glob.glob('$work/wheel/ostrel-*.whl')[0])
archive = tarfile.open(glob.glob('$work/sdist/ostrel-*.tar.gz')[0])
listed = {'wheel': wheel.namelist(), 'sdist': archive.getnames()}
for kind, names in listed.items():
    print('   ' + kind + ':', ' '.join(n for n in names if n.endswith('LICENSE')))
in_wheel = [n for n in listed['wheel'] if n.endswith('.dist-info/LICENSE')]
in_sdist = [n for n in listed['sdist'] if n.count('/') == 1 and n.endswith('/LICENSE')]
ok = len(in_wheel) == 1 and wheel.read(in_wheel[0]) == licence
ok = ok and len(in_sdist) == 1 and archive.extractfile(in_sdist[0]).read() == licence
sys.exit(not ok)
" || check_fail "the wheel or the source archive lacks the tree's LICENSE"

echo "-- the binding's tests against the installed package"
settings=(OSTREL_LIBRARY="$package/libostrel.so" PYTHONDONTWRITEBYTECODE=1)
tool=$root/build/tools/detect/ostrel-detect
[ -x "$tool" ] && settings+=(OSTREL_DETECT_TOOL="$tool")
(cd "$work" && env -u PYTHONPATH "${settings[@]}" "$venv/bin/python" -c "
import sys, unittest
sys.path.insert(0, '$root/bindings/python/tests')
import ostrel
assert ostrel.__file__.startswith('$package/'), ostrel.__file__
suite = unittest.defaultTestLoader.discover('$root/bindings/python/tests')
sys.exit(not unittest.TextTestRunner(stream=sys.stdout, verbosity=1).run(suite).wasSuccessful())
") || check_fail "the binding's tests failed against the installed package"

echo "-- pip uninstall takes the library away with the package"
"$venv/bin/python" -m pip uninstall --yes --quiet --disable-pip-version-check ostrel
[ ! -e "$package" ] || check_fail "$package is left after pip uninstall"

echo "-- OSTREL_LIBRARY=FILE pip install packs that library as it is"
built=$(ls bindings/python/build/cmake/src/libostrel.so.*.*.* 2>/dev/null | head -n 1)
[ -n "$built" ] || check_fail "no library left in bindings/python/build/cmake/src by the first install"
# A byte past the end tells this copy from the one CMake would build; the
# loader never reads it.
cp "$built" "$work/prebuilt.so"
printf 'ostrel' >>"$work/prebuilt.so"
env -u PYTHONPATH OSTREL_LIBRARY="$work/prebuilt.so" "$venv/bin/python" -m pip install --no-build-isolation \
  --no-index --no-cache-dir --quiet --disable-pip-version-check ./bindings/python >"$work/pip.log" 2>&1 ||
  { cat "$work/pip.log" >&2; check_fail "OSTREL_LIBRARY=... pip install ./bindings/python failed (log above)"; }
cmp -s "$work/prebuilt.so" "$package/libostrel.so" || check_fail "the installed library is not the one OSTREL_LIBRARY named"
(cd "$work" && env -u OSTREL_LIBRARY -u PYTHONPATH "$venv/bin/python" -c \
  "import numpy, ostrel; assert ostrel.find_pattern(numpy.zeros((8, 8, 3), numpy.uint8)) is None") ||
  check_fail "the package with the given library does not work"
"$venv/bin/python" -m pip uninstall --yes --quiet --disable-pip-version-check ostrel
echo "   pip install, import, tests and uninstall: all passed"
