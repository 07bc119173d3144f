#!/usr/bin/env bash
# Whole runs on two trees of 5,000 source files of which 500 differ (sizes and edits as in real
# code), side by side in one run: `git diff --no-index --stat`, the file system's floor (read_floor.exe:
# both trees listed and every file read once, nothing compared), HitmapperCmd.exe in both modes, and
# the dialog in both modes. Three rounds (the external modes once, they take minutes); the best time
# of each counts. HitmapperCmd's times are whole processes under Wine (started by `wine` itself,
# not through our wrapper script), start-up included; the dialog's are from the Generate button to
# the end of the run. The dialog runs with white space compared, as HitmapperCmd does by default.
#   bash benchmarks/mode_benchmark.sh
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source "$repo/scripts/lib.sh"
cmake --build build --target run_example HitmapperCmd DuomatchU_Tool Hitmapper read_floor >/dev/null
ensure_display "$@"

work="$repo/build/mode-benchmark"
rm -rf "$work"
python3 "$repo/benchmarks/make_trees.py" "$work"

# The dialog's settings for the run, put back afterwards: the white-space list at 比較する.
ini="$repo/build/bin/Hitmapper.ini"
saved="$work/Hitmapper.ini.saved"
if [ -f "$ini" ]; then cp "$ini" "$saved"; fi
restore() { if [ -f "$saved" ]; then cp "$saved" "$ini"; else rm -f "$ini"; fi; }
trap restore EXIT
printf '1\n0\n0\n0\n0\n0\n0\n15\n1\n4\n0\n\n' >"$ini"

# What scripts/wine-run sets up, for timing a program without the wrapper; the first call through
# the wrapper makes sure the prefix and the server are there.
"$repo/scripts/wine-run" "$repo/build/bin/HitmapperCmd.exe" --help >/dev/null
export WINEPREFIX="${HITMAPPER_WINEPREFIX:-$repo/.wine}" WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=ja_JP.UTF-8

before=$(windows_path "$work/before")
after=$(windows_path "$work/after")
now() { date +%s.%N; }
since() { echo "$(now) - $1" | bc; }
best() { echo "if ($1 < $2) $1 else $2" | bc; }
command_run() {
    wine "$repo/build/bin/HitmapperCmd.exe" --before "$before" --after "$after" \
        --output "$(windows_path "$work/$1.xml")" --comparer "$1" 2>&1 | tr -d '\r' | tail -1 >"$work/$1.summary"
}
dialog_run() {
    (cd "$work" && "$repo/scripts/wine-run" "$repo/build/bin/run_example.exe" "$before" "$after" "$after" "" \
        "$(windows_path "$work/dialog-$1.xml")" "" ${2:-} | tr -d '\r' | sed -E 's/.*took ([0-9.]+) s.*/\1/')
}

git_best=999999; floor_best=999999; cmd_best=999999; dialog_best=999999
for round in 1 2 3; do
    start=$(now)
    git diff --no-index --stat "$work/before" "$work/after" >/dev/null || true
    git_s=$(since "$start")
    start=$(now)
    wine "$repo/build/bin/read_floor.exe" "$before" "$after" >/dev/null
    floor_s=$(since "$start")
    start=$(now)
    command_run builtin
    cmd_s=$(since "$start")
    dialog_s=$(dialog_run builtin --builtin)
    echo "round $round: git $git_s s, read_floor $floor_s s, HitmapperCmd built-in $cmd_s s ($(cat "$work/builtin.summary")), dialog built-in $dialog_s s"
    git_best=$(best "$git_s" "$git_best"); floor_best=$(best "$floor_s" "$floor_best"); cmd_best=$(best "$cmd_s" "$cmd_best"); dialog_best=$(best "$dialog_s" "$dialog_best")
done
start=$(now)
command_run external
cmd_external=$(since "$start")
dialog_external=$(dialog_run external)

cmp "$work/builtin.xml" "$work/external.xml"
cmp "$work/builtin.xml" "$work/dialog-builtin.xml"
cmp "$work/builtin.xml" "$work/dialog-external.xml"
echo "all four breakpoint files are byte-identical ($(grep -c '<Breakpoint>' "$work/builtin.xml") breakpoints)"
echo "git diff --no-index --stat:        $git_best s"
echo "read_floor (list and read only):   $floor_best s  ($(echo "scale=2; $floor_best / $git_best" | bc)x git)"
echo "HitmapperCmd --comparer builtin:   $cmd_best s  ($(echo "scale=2; $cmd_best / $git_best" | bc)x git, $(echo "scale=2; $cmd_best / $floor_best" | bc)x read_floor)"
echo "dialog, built-in comparison:       $dialog_best s  ($(echo "scale=2; $dialog_best / $cmd_best" | bc)x HitmapperCmd)"
echo "HitmapperCmd --comparer external:  $cmd_external s  ($(echo "scale=2; $cmd_external / $git_best" | bc)x git)"
echo "dialog, comparer program:          $dialog_external s  ($(echo "scale=2; $dialog_external / $cmd_best" | bc)x HitmapperCmd built-in)"
