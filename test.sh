#!/usr/bin/env bash
# Installs what is missing, checks the code's style, builds the sanitizer
# build with warnings as errors and runs every test,
# then fuzzes each parser briefly and checks that the program opens its window.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --tests
scripts/check-format.sh

build=build/asan
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORX_SANITIZE=ON -DORX_FUZZ=ON -DORX_WERROR=ON
cmake --build "$build" -j "$jobs"

scripts/run-tests.sh "$build" "$jobs"

scripts/fuzz-briefly.sh "$build"
QT_QPA_PLATFORM=xcb scripts/window-smoke.sh "$build/orx"
