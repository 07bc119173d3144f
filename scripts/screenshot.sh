#!/usr/bin/env bash
# Takes docs/main-dialog.png: the main dialog under Wine, filled with the bundled example.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
cmake --build build --target run_example >/dev/null

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
windows() { printf 'Z:%s' "${1//\//\\}"; }
scripts/wine-run build/bin/run_example.exe \
    "$(windows "$repo/examples/before")" "$(windows "$repo/examples/after")" "$(windows "$repo/examples/after")" \
    "$(windows "$repo/examples/breakpoints.xml")" "$(windows "$repo/build/example-output/breakpoints.xml")" \
    "example" --fill-only
sleep 2
import -window Hitmapper "$repo/docs/main-dialog.png"
# The dialog was left open for the picture; end it with the rest of this prefix's programs.
WINEPREFIX="${HITMAPPER_WINEPREFIX:-$repo/.wine}" wineserver -k || true
echo "wrote docs/main-dialog.png"
