#!/usr/bin/env bash
# The four analysis stages without the menu: builds the suite and runs
# KVSTIFF, KVLOADS, KVELIM and KVFORCES in that order, each even when an
# earlier one failed, then lists the files they wrote.
#   analyse.sh             on the space frame example, in a new scratch directory
#   analyse.sh EXAMPLE     on another example (cantilever, portal, spaceframe)
#   analyse.sh DIRECTORY   on the model in that directory; the scratch files
#                          "KVTMP.*" of an earlier run there are removed first
set -euo pipefail
# shellcheck source=scripts/suite.sh
source "$(dirname "$0")/suite.sh"
build_suite || exit 1
if [ -n "${1:-}" ] && [ ! -d "$top/examples/$1" ] && [ ! -d "$1" ]; then
  echo "analyse.sh: $1 is neither an example nor a model directory"
  exit 1
fi
choose_directory "${1:-}"
cd "$work"
rm -f KVTMP.*
for stage in KVSTIFF KVLOADS KVELIM KVFORCES; do
  "$top/build/$stage" || true
done
echo
echo "Files in $work:"
ls -l "$work"
if [ -f KVSTIFF.OUT ]; then
  echo
  echo "The report: $work/KVSTIFF.OUT"
fi
