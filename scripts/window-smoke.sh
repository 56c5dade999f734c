#!/usr/bin/env bash
# Starts the program under a virtual X server, waits for its main window,
# keeps a screenshot of the screen beside the program and stops it.
set -euo pipefail
program=${1:?path of the orx program}
if [ -z "${ORX_SMOKE_INNER:-}" ]; then
    exec env ORX_SMOKE_INNER=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/sanitizer-env.sh"
export HOME=$(mktemp -d)
# The palettes go where an installer puts them; without them the start-up
# stops at its palette message before the window is shown.
mkdir -p "$HOME/Documents/ORX/Palette"
cp "$root"/resources/palettes/*.pal "$HOME/Documents/ORX/Palette/"
# So do the energy-audit databases, as ./run.sh puts them.
export XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_DATA_HOME/ORX"
for db in archive data; do
    sqlite3 -bail "$XDG_DATA_HOME/ORX/$db.mdb" <"$root/resources/db/$db.sql"
done
shot="$(dirname "$program")/orx-window.xwd"
"$program" &
pid=$!
found=0
for _ in $(seq 1 150); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"ORX (1.999T7)"'; then
        found=1
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if [ "$found" = 1 ]; then
    sleep 0.5
    xwd -root -silent >"$shot"
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
rm -rf "$HOME"
[ "$found" = 1 ] || { echo "the main window did not appear" >&2; exit 1; }
[ -s "$shot" ] || { echo "no screenshot taken" >&2; exit 1; }
echo "main window shown; screenshot in $shot"
