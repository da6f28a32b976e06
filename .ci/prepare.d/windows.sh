#!/usr/bin/env bash
# wine32 comes from the i386 architecture; add it (and refresh the package
# lists) only when it is missing.
set -euo pipefail
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "adding the i386 architecture for wine32"
  dpkg --add-architecture i386
  apt-get update -qq
fi
