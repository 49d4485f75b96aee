# shellcheck shell=bash
# Sourced by scripts/run.sh and scripts/analyse.sh: builds the programs and
# finds the directory a run works in. Sets top (the source tree).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/prerequisites.sh
source "$top/scripts/prerequisites.sh"

# Builds the suite in build/, installing or naming what the build needs;
# the build's output goes to build/build.log and is shown when it fails.
build_suite() {
  require_packages "${build_prerequisites[@]}" || return 1
  mkdir -p "$top/build"
  if ! (cd "$top" && cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build build -j "$(nproc 2>/dev/null || echo 4)") >"$top/build/build.log" 2>&1; then
    echo "The build failed ($top/build/build.log):"
    grep -E -A 5 'error|Error' "$top/build/build.log" | head -n 40
    return 1
  fi
}

# The directory of a run, set in work: for the name of an example (the
# default: spaceframe) a new scratch directory holding its model files;
# for anything else that directory, made when it does not exist.
choose_directory() {  # [example or directory]
  local target=${1:-spaceframe}
  if [[ $target != */* ]] && [ -d "$top/examples/$target" ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/frame-$target-XXXXXX")
    cp "$top/examples/$target"/KVMOD.* "$work/"
  else
    mkdir -p "$target"
    work=$(cd "$target" && pwd)
  fi
}
