#!/usr/bin/env bash
# The C# example's answer on a frame (its first line: findPattern's corners)
# equals ostrel-detect's, and a validated marker follows it; both with the build's library folder on the library path and with
# a folder holding nothing but the runtime file libostrel.so.0, which Mono
# reaches through Ostrel.dll.config.
# usage: compare_with_tool.sh MONO EXAMPLE.exe OSTREL-DETECT LIBRARY-FOLDER IMAGE
set -euo pipefail
mono=$1 example=$2 tool=$3 library_folder=$4 image=$5

corners() { grep -o '([0-9-]*,[0-9-]*)' | tr -d '\n'; }

# findPattern's answer: --compat where the tool reports validated markers by
# default, the plain line where it knows no such option (exit status 2).
status=0
reference=$("$tool" --compat "$image" 2>/dev/null) || status=$?
if [ "$status" -eq 2 ]; then
  reference=$("$tool" "$image")
elif [ "$status" -ne 0 ]; then
  echo "FAILED: $tool --compat $image exited with status $status" >&2
  exit 1
fi
expected=$(corners <<<"$reference")
[ -n "$expected" ] || { echo "FAILED: ostrel-detect found no marker in $image: $reference" >&2; exit 1; }
echo "ostrel-detect: $expected"

runtime_only=$(mktemp -d)
trap 'rm -rf "$runtime_only"' EXIT
cp "$library_folder/libostrel.so.0" "$runtime_only/"
for folder in "$library_folder" "$runtime_only"; do
  output=$(LD_LIBRARY_PATH="$folder" "$mono" "$example" "$image")
  got=$(head -n 1 <<<"$output" | corners)
  echo "C# example, library from $folder:"
  sed 's/^/  /' <<<"$output"
  if [ "$got" != "$expected" ]; then
    echo "FAILED: the C# example's corners differ from ostrel-detect's" >&2
    exit 1
  fi
  if ! grep -q '^  validated: id 0 score ' <<<"$output"; then
    echo "FAILED: the C# example reports no validated marker" >&2
    exit 1
  fi
done
