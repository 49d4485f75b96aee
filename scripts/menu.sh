#!/usr/bin/env bash
# Builds the suite and starts the menu KVMENU in a scratch directory holding
# an example model (default: spaceframe), with the suite's programs on the
# search path and our own command interpreter. menu.sh [example]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
example=${1:-spaceframe}
jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/frame-menu-XXXXXX")
cp "$top"/examples/"$example"/KVMOD.* "$work"/
cd "$work"
# COMSPEC unset: the menu runs KVCMD, the interpreter built beside it.
status=0
env -u COMSPEC PATH="$top/build:$PATH" "$top/build/KVMENU" || status=$?
echo
echo "The model, the report KVSTIFF.OUT and the printer file PRINTER.SPL are in $work"
exit "$status"
