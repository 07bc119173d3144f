#!/usr/bin/env bash
# How many breakpoints each switch for fewer breakpoints leaves, on generated trees of realistic C++
# files (benchmarks/make_trees.py, with a solution's project files in the after tree): HitmapperCmd.exe
# with the built-in comparison, each switch off and on.
#   bash benchmarks/switches_table.sh
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source "$repo/scripts/lib.sh"
cmake --build build --target HitmapperCmd >/dev/null
work="$repo/build/switches-table"
rm -rf "$work"
python3 "$repo/benchmarks/make_trees.py" "$work" --project-files
echo "| switches | pairs compared | breakpoints written (new, moved) |"
echo "|---|---|---|"
for switches in "" "--code-lines-only" "--one-per-block" "--code-lines-only --one-per-block" \
    "--files *.cpp;*.h" "--code-lines-only --one-per-block --files *.cpp;*.h"; do
    # shellcheck disable=SC2086
    summary=$("$repo/scripts/wine-run" "$repo/build/bin/HitmapperCmd.exe" --before "$(windows_path "$work/before")" \
        --after "$(windows_path "$work/after")" --output "$(windows_path "$work/out.xml")" $switches 2>&1 |
        tr -d '\r' | tail -1)
    pairs=$(echo "$summary" | sed -E 's/HitmapperCmd: ([0-9]+) pairs, ([0-9]+) differing.*/\1 (\2 differing)/')
    counts=$(echo "$summary" | sed -E 's/.* ([0-9]+) breakpoints \(([0-9]+) new, ([0-9]+) moved\).*/\1 (\2, \3)/')
    echo "| ${switches:-none} | $pairs | $counts |"
done
