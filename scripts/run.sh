#!/usr/bin/env bash
# Builds the suite and runs the analysis stages that exist, in the order of an
# analysis run, on an example model (default: spaceframe) in a scratch
# directory; then lists the files they wrote. run.sh [example]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
example=${1:-spaceframe}
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/frame-run-XXXXXX")
cp "$top"/examples/"$example"/KVMOD.* "$work"/
cd "$work"
for stage in KVSTIFF KVLOADS KVELIM KVFORCES; do
  # Every stage runs even when an earlier one failed, as in the menu's run.
  [ -x "$top/build/$stage" ] && { "$top/build/$stage" || true; }
done
echo
echo "Files in $work:"
ls -l "$work"
if [ -f "$work/KVSTIFF.OUT" ]; then
  echo
  echo "The report: $work/KVSTIFF.OUT"
fi
