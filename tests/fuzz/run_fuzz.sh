#!/bin/sh
# Builds the fuzz targets with clang in build/fuzz and runs them for a
# bounded time (MAREVO_FUZZ_SECONDS, 60 by default).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/fuzz"
seconds="${MAREVO_FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMAREVO_FUZZ=ON -DMAREVO_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build "$build" --target select_run_mode_fuzzer
ctest --test-dir "$build" -R '^select_run_mode_fuzz$' --output-on-failure
