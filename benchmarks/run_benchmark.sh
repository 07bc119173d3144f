#!/usr/bin/env bash
# A whole run through the dialog on two trees of 5,000 files of which 50 differ, against a run over
# the 50 differing pairs alone, and `git diff --no-index` on the same trees. Each is run three times
# in turn; the best time of each counts.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source "$repo/scripts/lib.sh"
cmake --build build --target run_example >/dev/null
ensure_display "$@"

work="$repo/build/run-benchmark"
rm -rf "$work"
python3 - "$work" <<'PY'
import os, random, sys
work = sys.argv[1]
random.seed(5)
for tree in ("all", "differing"):
    for i in range(5000):
        differs = i % 100 == 0
        if tree == "differing" and not differs:
            continue
        folder = "module%02d/sub%d" % (i // 100, i % 7)
        lines = ["int f%d_%d() { return %d; }\n" % (i, k, random.randint(0, 9999)) for k in range(60)]
        for side in ("before", "after"):
            path = os.path.join(work, tree, side, folder)
            os.makedirs(path, exist_ok=True)
            text = list(lines)
            if differs and side == "after":
                text[30] = "int changed%d() { return 0; }\n" % i
            with open(os.path.join(path, "file%04d.cpp" % i), "w") as out:
                out.writelines(text)
PY

run() {
    local tree="$work/$1"
    (cd "$work" && "$repo/scripts/wine-run" "$repo/build/bin/run_example.exe" "$(windows_path "$tree/before")" \
        "$(windows_path "$tree/after")" "$(windows_path "$tree/after")" "" "$(windows_path "$work/$1.xml")" bench | tr -d '\r')
}
seconds() { sed -E 's/.*took ([0-9.]+) s.*/\1/'; }
best_all=999999
best_differing=999999
best_git=999999
for round in 1 2 3; do
    all=$(run all | seconds)
    differing=$(run differing | seconds)
    start=$(date +%s.%N)
    git diff --no-index --stat "$work/all/before" "$work/all/after" >/dev/null || true
    git_seconds=$(echo "$(date +%s.%N) - $start" | bc)
    echo "round $round: all $all s, differing only $differing s, git $git_seconds s"
    best_all=$(echo "if ($all < $best_all) $all else $best_all" | bc)
    best_differing=$(echo "if ($differing < $best_differing) $differing else $best_differing" | bc)
    best_git=$(echo "if ($git_seconds < $best_git) $git_seconds else $best_git" | bc)
done
echo "5,000 pairs, 50 differing: $best_all s"
echo "the 50 differing pairs only: $best_differing s"
echo "ratio: $(echo "scale=2; $best_all / $best_differing" | bc)"
echo "git diff --no-index on the 5,000-file trees: $best_git s"
