#!/usr/bin/env bash
# Builds the suite and runs the analysis stages that exist, in the order of an
# analysis run, on an example model (default: spaceframe) in a scratch
# directory; then lists the files they wrote. run.sh [example]
set -euo pipefail
# shellcheck source=scripts/example_run.sh
source "$(dirname "$0")/example_run.sh"
prepare_example_run run "${1:-}"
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
