#!/usr/bin/env bash
# collect --each-test against what it stands in for, side by side in one run: a GoogleTest program of
# Hitmapper's own (built unoptimised with debug information by collect_suite_benchmark.sh, whose
# trace run over two commits measures the changed lines) run one test per process plainly, then
# under the collector with --jobs 1 and with the default jobs. Best of ROUNDS (default 3).
#   each_test_benchmark.sh [PROGRAM]   (default: report_tests)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source "$repo/scripts/lib.sh"
ensure_display "$@"
name=${1:-report_tests}
rounds=${ROUNDS:-3}
run="$repo/scripts/wine-run"
work="$repo/build/collect-suite"
program="$work/build-debug/bin/$name.exe"
if [ ! -f "$program" ] || [ ! -f "$work/trace.xml" ]; then
    echo "run benchmarks/collect_suite_benchmark.sh first: it builds $program and the trace file" >&2
    exit 1
fi
nice -n 10 cmake --build build --target HitmapperCmd >/dev/null

# The tests as the program lists them, and a batch file that runs each alone, as a runner would.
"$run" "$program" --gtest_list_tests >"$work/list.txt" 2>/dev/null
python3 - "$work/list.txt" "$(windows_path "$program")" "$work/each.cmd" <<'PY'
import sys
tests, suite = [], ''
for raw in open(sys.argv[1], encoding='utf-8', errors='replace'):
    line = raw.split('  #')[0].rstrip()
    if not line:
        continue
    if not raw.startswith(' '):
        suite = line if line.endswith('.') else ''
    elif suite:
        tests.append(suite + line.strip())
with open(sys.argv[3], 'w', newline='') as out:
    for test in tests:
        out.write('"%s" --gtest_filter=%s > NUL\r\n' % (sys.argv[2], test))
print(len(tests), 'tests')
PY

seconds() { python3 -c "import sys; print('%.2f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$1" "$2"; }
best() { python3 -c "import sys; print(min(map(float, sys.argv[1:])))" "$@"; }
plain=()
one=()
many=()
for round in $(seq "$rounds"); do
    start=$(date +%s.%N)
    "$run" cmd /c "$(windows_path "$work/each.cmd")" >/dev/null 2>&1
    plain+=("$(seconds "$start" "$(date +%s.%N)")")
    for jobs in 1 default; do
        start=$(date +%s.%N)
        jobArguments=()
        if [ "$jobs" = 1 ]; then jobArguments=(--jobs 1); fi
        "$run" build/bin/HitmapperCmd.exe collect --breakpoints "$(windows_path "$work/trace.xml")" \
            --sln "$(windows_path "$work/after")" --json "$(windows_path "$work/each-$jobs.json")" \
            --each-test "${jobArguments[@]}" -- "$(windows_path "$program")" >/dev/null 2>"$work/each-$jobs.log" || true
        took=$(seconds "$start" "$(date +%s.%N)")
        if [ "$jobs" = 1 ]; then one+=("$took"); else many+=("$took"); fi
    done
    echo "round $round: plain one per process ${plain[-1]} s, --each-test --jobs 1 ${one[-1]} s, --each-test ${many[-1]} s"
done
grep -E "^Run |^Tests" "$work/each-default.log" || true
python3 - "$(best "${plain[@]}")" "$(best "${one[@]}")" "$(best "${many[@]}")" "$(nproc)" <<'PY'
import sys
plain, one, many, cores = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
print(f'best: plain {plain:.2f} s; --each-test --jobs 1 {one:.2f} s ({one / plain:.2f}x); '
      f'--each-test ({cores} jobs) {many:.2f} s ({many / plain:.2f}x)')
PY
