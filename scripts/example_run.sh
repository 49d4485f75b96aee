# shellcheck shell=bash
# Sourced by run.sh and menu.sh: builds the suite in build/ and makes a new
# scratch directory holding the model files of an example, the current
# directory from then on.
#
# prepare_example_run NAME [EXAMPLE]: NAME goes into the scratch directory's
# name; EXAMPLE is a folder of examples/ (default: spaceframe). Sets top (the
# source tree) and work (the scratch directory).
prepare_example_run() {
  cd "$(dirname "${BASH_SOURCE[0]}")/.." || return
  top=$(pwd)
  local example=${2:-spaceframe}
  local jobs
  jobs=$(nproc 2>/dev/null || echo 4)
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$jobs" >/dev/null
  work=$(mktemp -d "${TMPDIR:-/tmp}/frame-$1-XXXXXX")
  cp "$top"/examples/"$example"/KVMOD.* "$work"/
  cd "$work" || return
}
