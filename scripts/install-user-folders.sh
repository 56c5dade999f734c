#!/usr/bin/env bash
# What an installer puts into the user's folders, each only when missing (the
# program itself creates no document folder): every document sub-folder the
# configuration names by default, the palettes, the Word report templates and
# the energy-audit databases. Run by ./run.sh; safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

# The documents folder is found the way Qt finds it: XDG user-dirs, else ~/Documents.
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
doc_folder="$(documents_folder)/ORX"
for sub in Palette Prj Immagini Export SVT Trend; do
    mkdir -p "$doc_folder/$sub"
done

for pal in resources/palettes/*.pal; do
    [ -e "$doc_folder/Palette/$(basename "$pal")" ] || cp "$pal" "$doc_folder/Palette/"
done
# The default Word report templates go into the export folder, named so that
# each report section's template list finds its own.
for dot in resources/templates/*.dotx; do
    [ -e "$doc_folder/Export/$(basename "$dot")" ] || cp "$dot" "$doc_folder/Export/"
done

# The energy-audit databases go into the data folder, built from their SQL;
# the program opens them but never creates them. The data folder is Qt's
# generic data location: XDG_DATA_HOME, else ~/.local/share.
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
