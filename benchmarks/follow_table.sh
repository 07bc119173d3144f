#!/usr/bin/env bash
# What becomes of the user's breakpoints with and without --follow, on generated trees of realistic
# C++ files with edited, moved and renamed files (benchmarks/make_trees.py --renames), from a
# breakpoint file with one breakpoint on every 10th line of every before file, named by absolute
# paths under the before folder (as an export made while debugging the before version names them).
#   bash benchmarks/follow_table.sh
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source "$repo/scripts/lib.sh"
cmake --build build --target HitmapperCmd >/dev/null
work="$repo/build/follow-table"
rm -rf "$work"
python3 "$repo/benchmarks/make_trees.py" "$work" --renames
python3 - "$work" "$(windows_path "$work/before")" <<'PY'
import os, sys
work, before_windows = sys.argv[1], sys.argv[2]
blocks = []
before = os.path.join(work, "before")
for folder, _, files in sorted(os.walk(before)):
    for name in sorted(files):
        path = os.path.join(folder, name)
        relative = os.path.relpath(path, before).replace("/", "\\")
        with open(path, newline="") as f:
            count = f.read().count("\n")
        for line in range(0, count, 10):
            blocks.append("\t\t<Breakpoint>\n\t\t\t<Version>15</Version>\n\t\t\t<IsEnabled>1</IsEnabled>\n"
                          "\t\t\t<TextPosition>\n\t\t\t\t<FileName>%s\\%s</FileName>\n"
                          "\t\t\t\t<startLine>%d</startLine>\n\t\t\t\t<EndLine>%d</EndLine>\n"
                          "\t\t\t</TextPosition>\n\t\t\t<Labels>mine</Labels>\n\t\t</Breakpoint>\n"
                          % (before_windows, relative, line, line))
with open(os.path.join(work, "input.xml"), "w", newline="") as out:
    out.write('<?xml version="1.0" encoding="utf-8"?>\n<BreakpointCollection>\n\t<Breakpoints>\n')
    out.write("".join(blocks))
    out.write("\t</Breakpoints>\n</BreakpointCollection>\n")
print("input: %d breakpoints, one on every 10th line of every before file, by absolute path" % len(blocks))
PY
echo "| mode | breakpoints written (new, moved) | input breakpoints |"
echo "|---|---|---|"
for mode in "" "--follow"; do
    # shellcheck disable=SC2086
    output=$("$repo/scripts/wine-run" "$repo/build/bin/HitmapperCmd.exe" --before "$(windows_path "$work/before")" \
        --after "$(windows_path "$work/after")" --input "$(windows_path "$work/input.xml")" \
        --output "$(windows_path "$work/out.xml")" $mode 2>&1 | tr -d '\r')
    summary=$(echo "$output" | tail -1)
    inputs=$(echo "$output" | grep "input breakpoints:" | sed -E 's/HitmapperCmd: input breakpoints: //')
    renames=$(echo "$output" | grep -c "renamed:" || true)
    counts=$(echo "$summary" | sed -E 's/.* ([0-9]+) breakpoints \(([0-9]+) new, ([0-9]+) moved\).*/\1 (\2, \3)/')
    echo "| ${mode:-default} | $counts | $inputs; $renames renames |"
done
