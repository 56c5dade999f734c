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
ctest --test-dir "$build" -j "$jobs" --output-on-failure -LE 'gl|audio'
# Voice-note playback goes to a private sound server with a null sink only,
# gone with this script; clients never start one of their own.
pulse_dir=$(mktemp -d)
PULSE_RUNTIME_PATH="$pulse_dir" PULSE_STATE_PATH="$pulse_dir" HOME="$pulse_dir" \
    pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit \
    --disable-shm=yes -L "module-null-sink sink_name=orx_null" \
    -L "module-native-protocol-unix socket=$pulse_dir/native auth-anonymous=1" \
    >"$pulse_dir/log" 2>&1 &
pulse_pid=$!
trap 'kill "$pulse_pid" 2>/dev/null || true; rm -rf "$pulse_dir"' EXIT
for _ in $(seq 50); do [ -S "$pulse_dir/native" ] && break; sleep 0.1; done
PULSE_SERVER="unix:$pulse_dir/native" ctest --test-dir "$build" --output-on-failure -L audio
# OpenGL does not work on the offscreen platform: those tests get a real X server.
QT_QPA_PLATFORM=xcb xvfb-run -a ctest --test-dir "$build" --output-on-failure -L gl --no-tests=ignore

scripts/fuzz-briefly.sh "$build"
QT_QPA_PLATFORM=xcb scripts/window-smoke.sh "$build/orx"
