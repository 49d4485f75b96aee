#!/usr/bin/env bash
# Builds the record-layout fuzz target with clang and runs it for a bounded
# time: run.sh [seconds, default 30]. Exits non-zero when it finds a crash.
set -euo pipefail
seconds=${1:-30}
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$top/build-fuzz
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DFRAME_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target record_fuzz -j8 >/dev/null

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

exec "$build/fuzz/record_fuzz" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/" -print_final_stats=1
