#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it: ./run.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
# The program alone: no tests, so neither GoogleTest nor the test peers.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORX_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target orx

# As an installer would: the document folders, palettes, report templates and
# databases of the user, each only when missing.
./scripts/install-user-folders.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display. Start Orx under a virtual X server instead:"
    echo "    xvfb-run -a ./run.sh ${*:-}"
    exit 1
fi
exec build/release/orx "$@"
