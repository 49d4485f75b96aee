#!/usr/bin/env bash
# The run command: builds the suite and starts its menu KVMENU.
#   run.sh               on the space frame example, in a new scratch directory
#   run.sh EXAMPLE       on another example (cantilever, portal, spaceframe)
#   run.sh DIRECTORY     in a model directory of one's own, made when it does
#                        not exist; an empty one starts with the data entry
# An argument that is not an example's name is a directory. What the build
# needs and the machine lacks is installed when running as root on Debian,
# and otherwise named with the line that installs it.
set -euo pipefail
# shellcheck source=scripts/suite.sh
source "$(dirname "$0")/suite.sh"
build_suite || exit 1
choose_directory "${1:-}"

if [ -t 1 ]; then
  size=$(stty size 2>/dev/null || echo "25 80")
  if [ "${size% *}" -lt 25 ] || [ "${size#* }" -lt 80 ]; then
    echo "The menu needs a terminal of at least 80 x 25; this one is ${size#* } x ${size% *}."
    exit 1
  fi
fi

# COMSPEC unset: the menu runs KVCMD, our interpreter beside it, which finds
# the suite's programs in its own directory; the search path names that
# directory first as well, for the commands started from there.
cd "$work"
status=0
env -u COMSPEC PATH="$top/build:$PATH" "$top/build/KVMENU" || status=$?
echo
echo "The model, the report KVSTIFF.OUT and the printer file PRINTER.SPL are in $work"
exit "$status"
