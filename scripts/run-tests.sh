#!/usr/bin/env bash
# Runs every test of a sanitizer build under CTest: widget tests on Qt's
# offscreen platform, the sound tests against a private sound server, the
# OpenGL tests under a virtual X server.
# Usage: scripts/run-tests.sh BUILD_FOLDER [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
jobs=${2:-$(nproc)}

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
trap 'kill "$pulse_pid" 2>/dev/null || true; wait "$pulse_pid" 2>/dev/null || true; rm -rf "$pulse_dir"' EXIT
# The server is up once its socket exists; no fixed wait.
while [ ! -S "$pulse_dir/native" ]; do
    if ! kill -0 "$pulse_pid" 2>/dev/null; then
        cat "$pulse_dir/log" >&2
        echo "the private sound server did not start" >&2
        exit 1
    fi
    sleep 0.1
done
PULSE_SERVER="unix:$pulse_dir/native" ctest --test-dir "$build" --output-on-failure -L audio
# OpenGL does not work on the offscreen platform: those tests get a real X server.
QT_QPA_PLATFORM=xcb scripts/with-xvfb.sh ctest --test-dir "$build" --output-on-failure -L gl --no-tests=ignore
