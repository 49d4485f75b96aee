#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a
# bounded time:
#   run.sh [seconds per target, default 30]   exits non-zero when the build
#                                             fails or a target finds a crash
#   run.sh --find-clang                       prints the clang++ it would use;
#                                             exits 1 when there is none
# The targets: record_fuzz (record layouts, their writer and reader) and
# model_fuzz (the model-file records, read from files the fuzzer writes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$top/build-fuzz

# The newest clang++ that links libFuzzer with the sanitizers.
find_clang() {
  local probe candidate
  probe=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-probe-XXXXXX")
  cat >"$probe/probe.cpp" <<'EOF'
#include <cstddef>
#include <cstdint>
#include <span>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return static_cast<int>(std::span(data, size).size()) * 0;
}
EOF
  for candidate in clang++-21 clang++-20 clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14 clang++; do
    command -v "$candidate" >/dev/null || continue
    if "$candidate" -std=c++20 -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
      >/dev/null 2>&1; then
      rm -rf "$probe"
      echo "$candidate"
      return 0
    fi
  done
  rm -rf "$probe"
  return 1
}

if [ "${1:-}" = "--find-clang" ]; then
  find_clang
  exit
fi

seconds=${1:-30}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}
if ! cxx=$(find_clang); then
  echo "fuzz/run.sh: no clang++ with libFuzzer found (clang and its libclang-rt-*-dev)" >&2
  exit 1
fi
cc=${cxx/clang++/clang}
mkdir -p "$build"
if ! { CC=$cc CXX=$cxx cmake -S "$top" -B "$build" -DFRAME_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
  cmake --build "$build" --target record_fuzz model_fuzz -j "$jobs"; } >"$build/build.log" 2>&1; then
  echo "the fuzz build with $cxx failed ($build/build.log):"
  grep -E -A 5 'error|Error' "$build/build.log" | head -n 60
  exit 1
fi
echo "built with $cxx in $build"

# Seeds of the record layouts: a layout line, then record lines.
corpus=$build/record-corpus
mkdir -p "$corpus"
seed() { printf '%b' "$2" >"$corpus/seed-$1"; }
seed 1 '(I5,3F10.3,I5)\n    1     1.000    -2.5  3.5E2    7\n   12,1.5+3,,4'
seed 2 "(1X,'LINE ',I2,' --> ',\\\\)\n 5"
seed 3 "(/,5X,I10,' PROBLEM NBAND',5X,F7.4,' PROBLEM DENSITY')\n\n     12345"
seed 4 '(2I5,4X,A1,5X,4F10.4)\n    1    2    X     1.2345    -.5       1234      1.E-3'
seed 5 '(I5,6I2,6F10.5)\n   10 1 0 1 1 0 1   1.00000   2.00000'
seed 6 '(1X,A10)\n abcdefghij'
seed 7 '(A)\nhello world'
seed 8 '(4(2X,I5))\n  16#FF  2#101     -3      4\n    #7F'
seed 9 '(E12.4,L2,F6.1,I3)\n  .1235E+03 T  99.9 12\n  -1.5D-3 .F'
seed 10 '(F10.3)\n1.7976931348623157E308\n1E40\n..5\n3.4028235E38'
seed 11 "(I5,2(1X,'A''B'),/)\n1\n2\n3"

# Seeds of the model files: the records of the shipped examples, each kind
# behind the byte that chooses its reader (see model_fuzz.cpp), 32-bit and
# 16-bit; and each whole model, its files separated by NUL bytes.
models=$build/model-corpus
mkdir -p "$models"
model_seed() {  # name, reader, file, sed range of its lines
  local byte
  for byte in "$2" $(($2 | 128)); do
    { printf "\\x$(printf %02x "$byte")"; sed -n "$4p" "$3"; } >"$models/seed-$1-$byte"
  done
}
for example in "$top"/examples/*/; do
  name=$(basename "$example")
  m() { model_seed "$name-$1" "$2" "$example/KVMOD.$3" "$4"; }
  m count 1 GEN 1,$ && m title 3 GEN 2,$ && m size 4 GEN '$' && m size-wide 5 GEN '$'
  m joint 6 NOD 1,$ && m joint-coordinates 7 NOD 1,$ && m joint-position 8 NOD 1,$
  m beam 9 MEM 1,$ && m rigid 10 MEM '$' && m member 11 MEM 1,$ && m rigid-member 12 MEM '$'
  m topology 13 MEM 1,$ && m section 14 BEM 1~2 && m section-resume 15 BEM 1~2 && m stress-points 16 BEM 2~2
  m material 17 MAT 1,$ && m restraint 18 RES 1,$ && m restraint-code 19 RES 1,$
  m load-count 2 LDS 1,$ && m gravity 20 LDS 3 && m gravity-wide 21 LDS 3 && m nodal-load 22 LDS 4
  m span-load 23 LDS '$' && m span-load-three 24 LDS '$'
  {
    printf '\x00'
    first=1
    for file in GEN NOD MEM BEM MAT RES LDS; do
      [ $first = 1 ] || printf '\x00'
      first=0
      cat "$example/KVMOD.$file"
    done
  } >"$models/seed-$name-model"
done

# Each target's output goes to its log; one line says how it went, and a
# crash is shown with the end of the log and the input that caused it.
status=0
for target in record_fuzz model_fuzz; do
  corpus_of=$corpus
  [ $target = model_fuzz ] && corpus_of=$models
  log=$build/$target.log
  if "$build/fuzz/$target" "$corpus_of" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -artifact_prefix="$build/$target-" -print_final_stats=1 >"$log" 2>&1; then
    runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$log")
    coverage=$(grep -Eo 'cov: [0-9]+' "$log" | tail -n 1)
    echo "$target: ${runs:-done}, ${coverage:-cov: ?}, no fault found ($log)"
  else
    echo "$target: FAULT FOUND ($log):"
    grep -E -A 40 '^==[0-9]+==ERROR|runtime error|deadly signal|Test unit written' "$log" | head -n 80
    status=1
  fi
done
exit $status
