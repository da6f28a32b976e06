#!/usr/bin/env bash
# An installed tool (ostrel-detect, ostrel-calibrate) reaches the library
# through its C interface only: it must define none of the functions of the
# library's internals (ostrel_core, when the library is shared) or of the
# straightforward stages (ostrel_reference), and must load libostrel.so.
# usage: detect_links.sh TOOL shared|static LIBOSTREL_CORE.a LIBOSTREL_REFERENCE.a
set -euo pipefail
tool=$1 kind=$2 core=$3 reference=$4

# The strong functions an object defines, by name.
functions() { nm --defined-only -C "$1" | awk '$2 == "T" { $1 = ""; $2 = ""; print substr($0, 3) }' | sort -u; }

archives=("$reference")
# A static build links the library's own copy of the internals into the tool.
[ "$kind" = shared ] && archives+=("$core")
own=$(functions "$tool")
for archive in "${archives[@]}"; do
  common=$(comm -12 <(echo "$own") <(functions "$archive"))
  if [ -n "$common" ]; then
    echo "FAILED: $tool defines $(wc -l <<<"$common") functions of $(basename "$archive"), such as:"
    head -n 5 <<<"$common"
    exit 1
  fi
done
# ldd's list is read whole: grep -q would stop reading early, and under
# pipefail the broken pipe of a long list would count as a failure.
if [ "$kind" = shared ] && ! grep -q 'libostrel\.so' <<<"$(ldd "$tool")"; then
  echo "FAILED: $tool does not load libostrel.so"
  exit 1
fi
echo "$(basename "$tool") defines no function of ${archives[*]##*/}"
