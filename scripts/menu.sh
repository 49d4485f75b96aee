#!/usr/bin/env bash
# Builds the suite and starts the menu KVMENU in a scratch directory holding
# an example model (default: spaceframe), with the suite's programs on the
# search path and our own command interpreter. menu.sh [example]
set -euo pipefail
# shellcheck source=scripts/example_run.sh
source "$(dirname "$0")/example_run.sh"
prepare_example_run menu "${1:-}"
# COMSPEC unset: the menu runs KVCMD, the interpreter built beside it.
status=0
env -u COMSPEC PATH="$top/build:$PATH" "$top/build/KVMENU" || status=$?
echo
echo "The model, the report KVSTIFF.OUT and the printer file PRINTER.SPL are in $work"
exit "$status"
