#!/usr/bin/env bash
# Builds the suite and runs every test: the fuzz target of the record layer
# for a bounded time, then the unit and end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 4)
bash fuzz/run.sh "${FUZZ_SECONDS:-30}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
