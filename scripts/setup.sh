#!/usr/bin/env bash
# Installs the Debian packages that building and testing Ostrel needs, and
# only those that are missing; prints what it installs, and nothing when all
# is there.
#
#   scripts/setup.sh              everything the whole test suite needs
#   scripts/setup.sh TOPIC...     the build's own packages plus those of the
#                                 topics named (tools, video, windows, ...)
#
# The build itself needs the packages listed below; each optional part lists
# its own, one per line, in .ci/packages.d/<topic>.txt ('#' starts a comment).
# A step that must run before a topic's packages can be installed (adding an
# architecture, say) is .ci/prepare.d/<topic>.sh; it checks for itself whether
# it has anything to do.
#
# Installing needs root (or sudo). OSTREL_SKIP_SETUP=1 installs nothing and
# only lists what is missing. OSTREL_SETUP_DONE=1 says the whole setup has
# already run in this run: .ci/run and scripts/test.sh set it for what they
# start after theirs, so that one CI run sets up once; any command started
# on its own sets up for itself.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${OSTREL_SETUP_DONE:-0}" != 1 ] || exit 0

base=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev pkgconf binutils)

topics=("$@")
if [ "${#topics[@]}" -eq 0 ]; then
  for list in .ci/packages.d/*.txt; do
    [ -e "$list" ] && topics+=("$(basename "$list" .txt)")
  done
fi

packages=("${base[@]}")
for topic in "${topics[@]}"; do
  list=.ci/packages.d/$topic.txt
  [ -f "$list" ] || { echo "setup: no package list $list" >&2; exit 2; }
  while read -r line; do
    pkg=${line%%#*}
    pkg=${pkg//[[:space:]]/}
    [ -n "$pkg" ] && packages+=("$pkg")
  done <"$list"
done

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for pkg in "${packages[@]}"; do
  installed "$pkg" || [[ " ${missing[*]-} " == *" $pkg "* ]] || missing+=("$pkg")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "${OSTREL_SKIP_SETUP:-0}" = 1 ]; then
  echo "setup: missing (OSTREL_SKIP_SETUP=1, not installing): ${missing[*]}"
  exit 0
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi

for topic in "${topics[@]}"; do
  step=.ci/prepare.d/$topic.sh
  [ -f "$step" ] && "${as_root[@]}" bash "$step"
done
echo "setup: installing the missing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: installed ${#missing[@]} packages"
