#!/usr/bin/env bash
# Starts the program under a virtual X server with a thermal sample on its
# command line, waits for the main window to show it, keeps a screenshot of
# the screen beside the program and stops it. The screenshot must show the
# sample in the recovery palette (palette_01), as a new user first sees it.
set -euo pipefail
program=${1:?path of the orx program}
if [ -z "${ORX_SMOKE_INNER:-}" ]; then
    exec env ORX_SMOKE_INNER=1 "$(dirname "$0")/with-xvfb.sh" -s 1024x768x24 "$0" "$@"
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/sanitizer-env.sh"
export HOME=$(mktemp -d)
export XDG_DATA_HOME="$HOME/.local/share"
# The user's folders as ./run.sh fills them: palettes, templates, databases.
"$root/scripts/install-user-folders.sh"
shot="$(dirname "$program")/orx-window.xwd"
sample="$root/tests/data/thermal/fff/frame_000000_le.fff"
"$program" "$sample" &
pid=$!
found=0
for _ in $(seq 1 150); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"ORX (1.999T7) - frame_000000_le.fff"'; then
        found=1
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if [ "$found" = 1 ]; then
    sleep 1
    xwd -root -silent >"$shot"
fi
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
rm -rf "$HOME"
[ "$found" = 1 ] || { echo "the main window did not appear" >&2; exit 1; }
[ -s "$shot" ] || { echo "no screenshot taken" >&2; exit 1; }
# The 320 x 240 sample covers some 75,000 pixels at its first zoom.
convert "xwd:$shot" "ppm:$shot.ppm"
python3 "$root/scripts/shot-in-palette.py" "$shot.ppm" "$root/resources/palettes/palette_01.pal" 40000
rm -f "$shot.ppm"
echo "main window shown; screenshot in $shot"
