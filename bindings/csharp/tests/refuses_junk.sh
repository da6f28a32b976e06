#!/usr/bin/env bash
# The C# example refuses what it cannot read with a sentence on stderr and
# exit status 1, not with an unhandled exception: a file of junk bytes, a
# truncated PNG and a missing file.
# usage: refuses_junk.sh MONO EXAMPLE.exe SAMPLE.png
set -euo pipefail
mono=$1 example=$2 sample=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'these bytes are no image\n' >"$work/junk.png"
head -c 200 "$sample" >"$work/cut.png"

for file in "$work/junk.png" "$work/cut.png" "$work/missing.png"; do
  status=0
  "$mono" "$example" "$file" >"$work/out" 2>"$work/err" || status=$?
  echo "$(basename "$file"): exit $status, stderr: $(cat "$work/err")"
  if [ "$status" -ne 1 ]; then
    echo "FAILED: the example exited with $status on $file, not 1"
    exit 1
  fi
  # libgdiplus may say a line of its own first (libpng's "Read Error").
  if ! tail -n 1 "$work/err" | grep -qx "$file: cannot read the image (.*)"; then
    echo "FAILED: the example did not refuse $file with a sentence"
    exit 1
  fi
  if grep -qE 'Unhandled Exception|^ +at |Exception:' "$work/err" "$work/out"; then
    echo "FAILED: the example showed an exception for $file"
    exit 1
  fi
  [ ! -s "$work/out" ] || { echo "FAILED: the example printed a result for $file"; exit 1; }
done
