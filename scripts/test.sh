#!/usr/bin/env bash
# The test command. Builds the suite and runs every check, in this order:
#   1. tests      the unit and end-to-end tests (build/, the default
#                 compiler, RelWithDebInfo);
#   2. sanitize   the same tests built with g++ under the address and
#                 undefined-behaviour sanitizers (build-sanitize/), failing
#                 on any sanitizer report, in a test or in a program it ran;
#   3. clang      the same tests built with the newest clang++ here, Release,
#                 as a user who sets CC=clang CXX=clang++ builds the suite
#                 (build-clang/); skipped with one line where there is none;
#   4. plain      the same tests built with the vector kernels left out
#                 (build-plain/, FRAME_VECTOR_KERNELS=OFF): the paths that a
#                 processor without AVX runs;
#   5. same       the programs of those builds on the examples and on
#                 generated models: every file they write byte for byte the
#                 same (scripts/compare_builds.sh);
#   6. format     every tracked C++ file against the checked-in .clang-format;
#   7. fuzz       each fuzz target for FUZZ_SECONDS (default 30), skipped
#                 with one line where clang with libFuzzer is missing.
# Each check shows a few lines; the whole output of every build, test run and
# fuzz run stays in its build directory (configure.log, build.log, ctest.log,
# Testing/Temporary/LastTest.log; build-fuzz/*.log), and what failed is shown
# in full. Every check runs even when an earlier one failed; the summary at
# the end names each check with its build and outcome and every skipped test
# with its reason, and the exit status is 1 when any check failed. JOBS sets
# the parallel jobs (default: the number of processors).
set -uo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}
results=()
skipped=()
failed=0

note() { results+=("$(printf '%-9s %s' "$1" "$2")"); }
fail() {
  note "$1" "FAILED: $2"
  failed=1
}
banner() { printf '\n==== %s\n' "$1"; }
compiler() { "$1" --version 2>/dev/null | head -n 1; }

# The tests that a run skipped, with the first line of the reason each gave,
# from the test log: "file:line: Skipped", the reason, "[  SKIPPED ] Name".
record_skipped() {  # check, build directory
  local log=$2/Testing/Temporary/LastTest.log line
  [ -f "$log" ] || return 0
  while IFS= read -r line; do
    skipped+=("$(printf '%-9s %s' "$1" "$line")")
  done < <(awk '/: Skipped$/ { getline reason; next_is = 1; next }
                next_is && /^\[  SKIPPED \] / { sub(/^\[  SKIPPED \] /, ""); sub(/ \([0-9]+ ms\)$/, "");
                                                 print $0 ": " reason; next_is = 0 }' "$log")
}

# Configures, builds and tests one build, its output in its directory; shows
# the count of tests, and what failed in full. Returns 0, 1 (tests failed) or
# 2 (configuring or building failed).
build_and_test() {  # build directory, then cmake options
  local dir=$1
  shift
  mkdir -p "$dir"
  # The tests are part of every build here: without GoogleTest, configuring
  # fails and says what to install.
  if ! cmake -S . -B "$dir" -DFRAME_TESTS=ON "$@" >"$dir/configure.log" 2>&1; then
    echo "configuring failed ($dir/configure.log):"
    tail -n 30 "$dir/configure.log"
    return 2
  fi
  if ! cmake --build "$dir" -j "$jobs" >"$dir/build.log" 2>&1; then
    echo "the build failed ($dir/build.log):"
    grep -E -A 5 'error|Error' "$dir/build.log" | head -n 60
    return 2
  fi
  echo "built in $dir"
  ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" >"$dir/ctest.log" 2>&1
  local status=$?
  if [ $status != 0 ]; then
    # Every line but those of the tests that passed: the failures with their
    # output, and ctest's own summary.
    grep -Ev '^ *Start +[0-9]+:|Test +#[0-9]+: .* +Passed +[0-9.]+ sec$' "$dir/ctest.log"
    return 1
  fi
  grep -E 'tests passed|tests failed' "$dir/ctest.log"
  return 0
}

# The outcome of build_and_test as a summary line.
outcome() {  # check, status, what was built
  case $2 in
    0) note "$1" "passed ($3)" ;;
    2) fail "$1" "the build failed ($3)" ;;
    *) fail "$1" "tests failed, see above ($3)" ;;
  esac
}

# The newest clang++ on this machine, or nothing.
newest_clang() {
  local candidate
  for candidate in clang++-21 clang++-20 clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14 clang++; do
    command -v "$candidate" >/dev/null && {
      echo "$candidate"
      return 0
    }
  done
  return 1
}

banner "tests: unit and end-to-end tests"
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
status=$?
outcome tests $status "$(compiler "${CXX:-c++}"), RelWithDebInfo"
record_skipped tests build
compared=()
[ $status = 0 ] && compared+=(build)

banner "sanitize: the tests under the address and undefined-behaviour sanitizers"
# Every report goes to a file of its own (the tests run the built programs,
# whose exit status alone could not tell a report from a refused model).
reports=$top/build-sanitize/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:abort_on_error=0:exitcode=86${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
CC=gcc CXX=g++ build_and_test build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAME_SANITIZE=ON
status=$?
unset ASAN_OPTIONS UBSAN_OPTIONS
record_skipped sanitize build-sanitize
shopt -s nullglob
found=("$reports"/*)
shopt -u nullglob
built="$(compiler g++), address and undefined behaviour"
if [ ${#found[@]} -gt 0 ]; then
  for report in "${found[@]}"; do
    echo "---- $report"
    head -n 60 "$report"
  done
  fail sanitize "${#found[@]} sanitizer report(s) in $reports ($built)"
else
  outcome sanitize $status "$built, no sanitizer report"
fi

banner "clang: the tests built with clang, Release"
if ! clangxx=$(newest_clang); then
  echo "skipped: no clang++ installed (.ci/run installs one)"
  note clang "skipped: no clang++ installed"
else
  CC=${clangxx/clang++/clang} CXX=$clangxx build_and_test build-clang -DCMAKE_BUILD_TYPE=Release
  status=$?
  outcome clang $status "$(compiler "$clangxx"), Release"
  record_skipped clang build-clang
  [ $status = 0 ] && compared+=(build-clang)
fi

banner "plain: the tests built without the vector kernels"
build_and_test build-plain -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFRAME_VECTOR_KERNELS=OFF
status=$?
outcome plain $status "$(compiler "${CXX:-c++}"), RelWithDebInfo, FRAME_VECTOR_KERNELS=OFF"
record_skipped plain build-plain
[ $status = 0 ] && compared+=(build-plain)

banner "same: the files of every build compared"
if [ ${#compared[@]} -lt 2 ] || [ "${compared[0]}" != build ]; then
  echo "skipped: the default build and one more must pass their tests first"
  note same "skipped: the default build and one more must pass their tests first"
elif bash scripts/compare_builds.sh "${compared[@]}"; then
  note same "passed: every file that the programs of ${compared[*]} write is the same"
else
  fail same "the builds wrote different files, see above"
fi

banner "format: tracked C++ files against .clang-format"
if ! command -v clang-format >/dev/null; then
  echo "skipped: clang-format is not installed (.ci/run installs it)"
  note format "skipped: clang-format is not installed"
else
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files -- '*.cpp' '*.cc' '*.h' '*.hpp')
  else
    mapfile -t sources < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | sort)
  fi
  differ=()
  for source in "${sources[@]}"; do
    clang-format --style=file "$source" | cmp -s - "$source" || differ+=("$source")
  done
  if [ ${#differ[@]} -gt 0 ]; then
    echo "Files that differ from their clang-format form ($(clang-format --version)):"
    printf '  %s\n' "${differ[@]}"
    echo "Format them with: clang-format -i FILE..."
    fail format "${#differ[@]} of ${#sources[@]} files differ"
  else
    echo "${#sources[@]} files as clang-format writes them"
    note format "passed, ${#sources[@]} files"
  fi
fi

banner "fuzz: the fuzz targets for ${FUZZ_SECONDS:-30} s each"
if ! fuzzer=$(bash fuzz/run.sh --find-clang); then
  echo "skipped: no clang++ with libFuzzer; install clang and its libclang-rt-*-dev"
  note fuzz "skipped: no clang++ with libFuzzer"
elif bash fuzz/run.sh "${FUZZ_SECONDS:-30}"; then
  note fuzz "passed ($(compiler "$fuzzer"), libFuzzer with the sanitizers)"
else
  fail fuzz "see above ($(compiler "$fuzzer"))"
fi

banner summary
printf '%s\n' "${results[@]}"
if [ ${#skipped[@]} -gt 0 ]; then
  echo "Skipped tests:"
  printf '  %s\n' "${skipped[@]}"
fi
exit $failed
