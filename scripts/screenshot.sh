#!/usr/bin/env bash
# Takes docs/main-dialog.png: the main dialog under Wine, filled with the bundled example.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source "$repo/scripts/lib.sh"
cmake --build build --target run_example >/dev/null

ensure_display "$@"
scripts/wine-run build/bin/run_example.exe \
    "$(windows_path "$repo/examples/before")" "$(windows_path "$repo/examples/after")" "$(windows_path "$repo/examples/after")" \
    "$(windows_path "$repo/examples/breakpoints.xml")" "$(windows_path "$repo/build/example-output/breakpoints.xml")" \
    "example" --fill-only
sleep 2
import -window Hitmapper "$repo/docs/main-dialog.png"
# The dialog was left open for the picture; end it with the rest of this prefix's programs.
WINEPREFIX="${HITMAPPER_WINEPREFIX:-$repo/.wine}" wineserver -k || true
echo "wrote docs/main-dialog.png"
