#!/usr/bin/env bash
# Runs a command under a virtual X server of its own and returns its status.
#   scripts/with-xvfb.sh [-s "SCREEN"] COMMAND [ARG...]
# The server picks a free display itself (-displayfd), so two runs on one
# machine never share a number, and the command starts only once a client has
# connected to the server; a server that dies before that is started again.
# The server is stopped and waited for at the end, so the next run finds its
# display free. Its log is shown when it cannot be reached.
set -euo pipefail
screen="1024x768x24"
if [ "${1:-}" = "-s" ]; then
    screen=${2:?screen as WIDTHxHEIGHTxDEPTH}
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-s WxHxD] command [arg...]" >&2; exit 2; }

work=$(mktemp -d -t orx-xvfb.XXXXXX)
server=
stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        server=
    fi
}
trap 'stop_server; rm -rf "$work"' EXIT

# The server takes every cookie in its file, whatever display it names; the
# command's file names the display the server chose.
cookie=$(mcookie)
touch "$work/server-auth"
XAUTHORITY="$work/server-auth" xauth -q add :0 . "$cookie"
export XAUTHORITY="$work/Xauthority"
touch "$XAUTHORITY"

# Starts the server and waits until a client gets through; fails when the
# server dies or does not answer within some 30 seconds.
start_server() {
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -auth "$work/server-auth" \
        3>"$work/display" >"$work/log" 2>&1 &
    server=$!
    local display=
    for _ in $(seq 1 300); do
        if [ -z "$display" ]; then
            display=$(head -n 1 "$work/display" 2>/dev/null || true)
            if [ -n "$display" ]; then
                xauth -q add ":$display" . "$cookie"
                export DISPLAY=":$display"
            fi
        fi
        if [ -n "$display" ] && xdpyinfo >/dev/null 2>&1; then
            return 0
        fi
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    stop_server
    return 1
}

started=0
for attempt in 1 2 3; do
    if start_server; then
        started=1
        break
    fi
    echo "the virtual X server could not be reached (attempt $attempt):" >&2
    cat "$work/log" >&2 || true
done
[ "$started" = 1 ] || exit 1

status=0
"$@" || status=$?
exit "$status"
