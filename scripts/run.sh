#!/usr/bin/env bash
# Builds the suite and runs the analysis stages that exist on the space-frame
# example in a scratch directory, then lists the files they wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/frame-run-XXXXXX")
cp "$top"/examples/spaceframe/KVMOD.* "$work"/
cd "$work"
for stage in KVSTIFF; do
  "$top/build/$stage"
done
echo
echo "Files in $work:"
ls -l "$work"
