#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it: ./run.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
# The program alone: no tests, so neither GoogleTest nor the test peers.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORX_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)" --target orx

# As an installer would: the palettes go into the default palette folder when
# missing there (the program itself creates no folder). The documents folder
# is found the way Qt finds it: XDG user-dirs, else ~/Documents.
documents_folder() {
    local dirs="${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs" line
    if [ -f "$dirs" ]; then
        line=$(grep -E '^XDG_DOCUMENTS_DIR=' "$dirs" | tail -n 1 || true)
        if [ -n "$line" ]; then
            line=${line#XDG_DOCUMENTS_DIR=}
            line=${line#\"}
            line=${line%\"}
            echo "${line/#\$HOME/$HOME}"
            return
        fi
    fi
    echo "$HOME/Documents"
}
palette_folder="$(documents_folder)/ORX/Palette"
mkdir -p "$palette_folder"
for pal in resources/palettes/*.pal; do
    [ -e "$palette_folder/$(basename "$pal")" ] || cp "$pal" "$palette_folder/"
done
# The default Word report templates go into the export folder when missing,
# named so that each report section's template list finds its own.
export_folder="$(documents_folder)/ORX/Export"
mkdir -p "$export_folder"
for dot in resources/templates/*.dotx; do
    [ -e "$export_folder/$(basename "$dot")" ] || cp "$dot" "$export_folder/"
done
# The energy-audit databases go into the data folder when missing, built from
# their SQL; the program opens them but never creates them. The data folder
# is Qt's generic data location: XDG_DATA_HOME, else ~/.local/share.
data_folder="${XDG_DATA_HOME:-$HOME/.local/share}/ORX"
mkdir -p "$data_folder"
for db in archive data; do
    target="$data_folder/$db.mdb"
    [ -e "$target" ] && continue
    tmp="$data_folder/.$db.mdb.new"
    rm -f "$tmp"
    sqlite3 -bail "$tmp" < "resources/db/$db.sql" || { rm -f "$tmp"; exit 1; }
    mv "$tmp" "$target"
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display. Start Orx under a virtual X server instead:"
    echo "    xvfb-run -a ./run.sh ${*:-}"
    exit 1
fi
exec build/release/orx "$@"
