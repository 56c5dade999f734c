#!/usr/bin/env bash
# Proves that a clone stands alone, in an empty folder with nothing beside it:
# ./run.sh builds the program there (without the tests) and its main window
# opens under a virtual X server; then the same build folder is configured
# with the tests, which finds GoogleTest, the test peers and the camera files
# inside the clone, and the tests that read camera files run.
# Checks the committed HEAD; run by ./test.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
clone="$tmp/orx"
git clone -q --no-hardlinks "$root" "$clone"
[ ! -e "$tmp/shared" ]

# A fresh home for what run.sh installs and the program writes; the compiler
# cache stays the user's, with paths taken relative to the clone so that
# later checks hit it.
if command -v ccache >/dev/null; then
    export CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}"
    export CCACHE_BASEDIR="$clone"
fi
export HOME="$tmp/home"
# The window must reach the X server, whatever platform the caller set for
# its own tests.
export QT_QPA_PLATFORM=xcb
mkdir -p "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME

cd "$clone"
log="$tmp/run.log"
# run.sh ends by starting the program; once its window is there it is closed.
"$root/scripts/with-xvfb.sh" -s 1024x768x24 bash -c '
    ./run.sh >"$1" 2>&1 &
    pid=$!
    # A first build on two cores takes a while; an hour is the limit.
    deadline=$((SECONDS + 3600))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
        if xwininfo -root -tree 2>/dev/null | grep -q "\"ORX ("; then
            kill "$pid"
            wait "$pid" 2>/dev/null || true
            exit 0
        fi
        sleep 1
    done
    kill "$pid" 2>/dev/null || true
    exit 1' run "$log" || {
    tail -n 40 "$log"
    echo "./run.sh did not bring up the main window in a clone" >&2
    exit 1
}
echo "./run.sh built the program alone and opened its window"

cmake -S . -B build/release -DORX_BUILD_TESTS=ON >"$tmp/configure.log" 2>&1 || {
    cat "$tmp/configure.log"
    echo "the test build does not configure in a clone" >&2
    exit 1
}
cmake --build build/release -j "$(nproc)" --target orx_thalix_tests >"$tmp/build.log" 2>&1 || {
    tail -n 40 "$tmp/build.log"
    exit 1
}
out="$tmp/tests.log"
build/release/tests/platform/thalix/orx_thalix_tests --gtest_filter='FlirFileReal.*' >"$out" 2>&1 || {
    cat "$out"
    exit 1
}
if grep -q "SKIPPED" "$out"; then
    cat "$out"
    echo "tests that read camera files were skipped in a clone" >&2
    exit 1
fi
grep -E "^\[  PASSED  \]" "$out"
echo "a clone with nothing beside it builds the program alone and its tests find their files"
