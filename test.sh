#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test,
# then fuzzes each parser briefly and checks that the program opens its window.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --tests

build=build/asan
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DORX_SANITIZE=ON -DORX_FUZZ=ON
cmake --build "$build" -j "$jobs"

source scripts/sanitizer-env.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" -j "$jobs" --output-on-failure -LE gl
# OpenGL does not work on the offscreen platform: those tests get a real X server.
QT_QPA_PLATFORM=xcb xvfb-run -a ctest --test-dir "$build" --output-on-failure -L gl --no-tests=ignore

scripts/fuzz-briefly.sh "$build"
QT_QPA_PLATFORM=xcb scripts/window-smoke.sh "$build/orx"
scripts/check-standalone.sh
