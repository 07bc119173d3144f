#!/usr/bin/env bash
# Hitmapper's main job: installs what is missing, builds, and starts Hitmapper under Wine. Without
# a display it runs the bundled example instead (examples/: before and after trees, a solution
# folder and an exported breakpoint file) on a virtual one: the dialog is filled, the run started
# and waited for, and the breakpoint file it wrote is reported; then HitmapperCmd.exe does the same
# run from the command line.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source "$repo/scripts/lib.sh"

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target Hitmapper HitmapperCmd DuomatchU_Tool run_example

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

# The same run from the command line, with the built-in comparison: the same file.
"$scripts/wine-run" "$repo/build/bin/HitmapperCmd.exe" --before "$(windows_path "$repo/examples/before")" \
    --after "$(windows_path "$repo/examples/after")" --input "$(windows_path "$repo/examples/breakpoints.xml")" \
    --output "$(windows_path "$out/breakpoints-cmd.xml")" --label example 2>&1 | tr -d '\r' | tail -1
cmp "$out/breakpoints.xml" "$out/breakpoints-cmd.xml" && echo "HitmapperCmd.exe wrote the same file: $out/breakpoints-cmd.xml"
