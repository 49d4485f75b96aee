#!/usr/bin/env bash
# Runs the programs of several builds on the same models and requires every
# file they write, and what they show, to be byte for byte the same:
#   compare_builds.sh [--mixed N] BUILD_DIR BUILD_DIR...
# The models: the three examples, the full-capacity model, the analysis
# benchmark's frame and N random mixed-feature models (default 20), each
# generated once by the first build's models/make_model. Every model goes
# through the four analysis stages as it is, and again after the model
# check; the examples are also drawn (headless, a picture of every view).
# The scratch files stay, so that they are compared too. Prints one line per
# build after the first; exit status 1 when any file differs.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mixed=20
if [ "${1:-}" = "--mixed" ]; then
  mixed=$2
  shift 2
fi
if [ $# -lt 2 ]; then
  echo "usage: compare_builds.sh [--mixed N] BUILD_DIR BUILD_DIR..." >&2
  exit 2
fi
builds=()
for b in "$@"; do builds+=("$(cd "$b" && pwd)"); done
work=$(mktemp -d "${TMPDIR:-/tmp}/compare-builds-XXXXXX")
[ -n "${KEEP_COMPARE:-}" ] || trap 'rm -rf "$work"' EXIT

# The models, written once.
models=$work/models
mkdir -p "$models"
for example in "$top"/examples/*/; do
  name=$(basename "$example")
  mkdir -p "$models/$name"
  cp "$example"/KVMOD.* "$models/$name/"
done
generate() {  # name, make_model arguments
  local name=$1
  shift
  mkdir -p "$models/$name"
  (cd "$models/$name" && "${builds[0]}/models/make_model" "$@" >/dev/null) || {
    echo "compare_builds: make_model $* failed" >&2
    exit 1
  }
}
generate capacity capacity
generate analysis analysis
for ((seed = 1; seed <= mixed; seed++)); do generate "mixed-$seed" mixed "$seed"; done

# One program in the current directory; what it shows and its exit status
# are kept beside its files.
run() {  # build, program, [input]
  local status=0
  if [ $# -gt 2 ]; then
    printf '%b' "$3" | env -u DISPLAY "$1/$2" >>screen.txt 2>&1 || status=$?
  else
    "$1/$2" </dev/null >>screen.txt 2>&1 || status=$?
  fi
  echo "$2 exit $status" >>screen.txt
}

for index in "${!builds[@]}"; do
  build=${builds[$index]}
  out=$work/out-$index
  for model in "$models"/*/; do
    name=$(basename "$model")
    for sequence in stages checked; do
      dir=$out/$name-$sequence
      mkdir -p "$dir"
      cp "$model"/KVMOD.* "$dir/"
      (
        cd "$dir" || exit 1
        [ $sequence = checked ] && run "$build" KVVERIFY
        for stage in KVSTIFF KVLOADS KVELIM KVFORCES; do run "$build" $stage; done
      )
    done
    if [ -d "$top/examples/$name" ]; then
      dir=$out/$name-plot
      mkdir -p "$dir"
      cp "$model"/KVMOD.* "$dir/"
      (cd "$dir" && run "$build" KVDRAW '1Q2Q3Q5 30\r20\r10\rQ6')
    fi
  done
done

first=$work/out-0
count=$(find "$first" -type f | wc -l)
runs=$(cat "$first"/*/screen.txt | grep -c ' exit ')
refused=$(cat "$first"/*/screen.txt | grep ' exit ' | grep -vc ' exit 0$')
reports=$(find "$first" -name KVSTIFF.OUT -size +0 | wc -l)
echo "${builds[0]}: $runs program runs ($refused with a non-zero status), $reports reports, $count files"
failed=0
for ((index = 1; index < ${#builds[@]}; index++)); do
  build=${builds[$index]}
  out=$work/out-$index
  if differ=$(diff -rq "$first" "$out"); then
    echo "$build: all $count files the same as in ${builds[0]}"
  else
    echo "$build: files that differ from ${builds[0]}:"
    echo "$differ" | sed "s|$work/||g" | head -n 20
    failed=1
  fi
done
exit $failed
