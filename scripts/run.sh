#!/usr/bin/env bash
# Hitmapper's main job: installs what is missing, builds, and starts Hitmapper under Wine. Without
# a display it runs the bundled example instead (examples/: before and after trees, a solution
# folder and an exported breakpoint file) on a virtual one: the dialog is filled, the run started
# and waited for, and the breakpoint file it wrote is reported.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source "$repo/scripts/lib.sh"

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Hitmapper DuomatchU_Tool run_example

if [ -n "${DISPLAY:-}" ] && [ "${1:-}" != "--example" ]; then
    exec scripts/wine-run build/bin/Hitmapper.exe
fi

# Wine sees the host's file system as drive Z:.
out="$repo/build/example-output"
mkdir -p "$out"
cd "$out"  # the run log is written to the working folder
scripts="$repo/scripts"
"$scripts/wine-run" "$repo/build/bin/run_example.exe" \
    "$(windows_path "$repo/examples/before")" "$(windows_path "$repo/examples/after")" "$(windows_path "$repo/examples/after")" \
    "$(windows_path "$repo/examples/breakpoints.xml")" "$(windows_path "$out/breakpoints.xml")" "example" | tr -d '\r' |
    while read -r line; do echo "Hitmapper wrote $out/breakpoints.xml: $line"; done
test -s "$out/breakpoints.xml"
