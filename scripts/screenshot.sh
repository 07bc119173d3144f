#!/usr/bin/env bash
# Takes docs/main-dialog.png (the main dialog filled with the bundled example) and
# docs/status-window.png (the same dialog during a run, its status window counting pairs), under
# Wine in a fresh prefix made by scripts/wine-prefix, as a new user's machine would show them.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source "$repo/scripts/lib.sh"
cmake --build build --target run_example >/dev/null

ensure_display "$@"
work=$(mktemp -d "${TMPDIR:-/tmp}/screenshot.XXXXXX")
export HITMAPPER_WINEPREFIX="$work/prefix"
finish() {
    WINEPREFIX="$HITMAPPER_WINEPREFIX" wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# The pictures show the folders a user would have, not the build machine's: the trees are copied
# to C:\src on the prefix's own drive.
WINEPREFIX="$HITMAPPER_WINEPREFIX" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" scripts/wine-prefix
src="$HITMAPPER_WINEPREFIX/drive_c/src"
mkdir -p "$src/example"
cp -r "$repo/examples/before" "$repo/examples/after" "$repo/examples/breakpoints.xml" "$src/example/"
scripts/wine-run build/bin/run_example.exe 'C:\src\example\before' 'C:\src\example\after' 'C:\src\example\after' \
    'C:\src\example\breakpoints.xml' 'C:\src\example\changed-lines.xml' "example" --fill-only
sleep 2
import -window Hitmapper "$repo/docs/main-dialog.png"
WINEPREFIX="$HITMAPPER_WINEPREFIX" wineserver -k || true

# A run long enough to be seen: a few hundred changed files, each compared by the comparer program.
python3 - "$src/product" <<'PY'
import os, sys
root = sys.argv[1]
for side, text in (("before", "int value = 1;\n"), ("after", "int value = 2;\n")):
    for i in range(400):
        folder = os.path.join(root, side, "src")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "unit%03d.cpp" % i), "w") as f:
            f.write("// unit %d\n" % i + text)
PY
scripts/wine-run build/bin/run_example.exe 'C:\src\product\before' 'C:\src\product\after' 'C:\src\product\after' \
    "" 'C:\src\product\changed-lines.xml' "example" --start-only
sleep 4
# The screen where the dialog stands, so that the status window over it is in the picture.
import -screen -window Hitmapper "$repo/docs/status-window.png"
echo "wrote docs/main-dialog.png and docs/status-window.png"
