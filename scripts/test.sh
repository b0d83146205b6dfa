#!/usr/bin/env bash
# Installs what testing needs, builds the tests and benchmarks with AddressSanitizer and UBSan
# and warnings as errors, and runs them all, the install and package check included.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DBLOCKFIELD_SANITIZE=ON \
    -DBLOCKFIELD_TESTS=ON -DBLOCKFIELD_BENCH=ON -DBLOCKFIELD_WERROR=ON
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
