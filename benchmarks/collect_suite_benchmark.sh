#!/usr/bin/env bash
# The collector on a real test suite, Hitmapper's own: a trace run over two commits of this
# repository measures the lines that changed between them; some of the after tree's own test
# programs (GoogleTest, built unoptimised with the compiler's default debug information) run as one
# batch file, plainly and under `collect`; the same programs built with --coverage and read with
# gcov are the reference for which lines ran. Prints the times side by side (best of ROUNDS, default
# 3), the share of the plain run spent reading debug information, and the agreement with gcov on
# every changed line both call code.
#   collect_suite_benchmark.sh [BEFORE_COMMIT [AFTER_COMMIT]]   (default: ef0b83b and HEAD)
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source "$repo/scripts/lib.sh"
ensure_display "$@"
before=${1:-ef0b83b}
after=${2:-HEAD}
rounds=${ROUNDS:-3}
programs=${PROGRAMS:-text_tests breakpoints_tests analysis_tests report_tests cli_tests}
run="$repo/scripts/wine-run"
nice -n 10 cmake --build build --target HitmapperCmd >/dev/null

work="$repo/build/collect-suite"
rm -rf "$work/before" "$work/after" "$work/empty"
mkdir -p "$work/before" "$work/after"
git archive "$before" | tar -x -C "$work/before"
git archive "$after" | tar -x -C "$work/after"

echo "== the trace run: $(git rev-parse --short "$before") to $(git rev-parse --short "$after")"
"$run" build/bin/HitmapperCmd.exe --before "$(windows_path "$work/before")" --after "$(windows_path "$work/after")" \
    --output "$(windows_path "$work/trace.xml")" --trace 2>&1 | tail -n 1

# The after tree's test programs, unoptimised as a test build is (without frame pointers: under this
# Wine a debugged program with them dies at its first throw), and again with --coverage.
build_programs() {
    local folder=$1 flags=$2
    cmake -S "$work/after" -B "$folder" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/after/cmake/toolchain-mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$flags" >/dev/null
    nice -n 10 cmake --build "$folder" --target $programs >/dev/null
}
echo "== building $programs twice (debug information; coverage)"
build_programs "$work/build-debug" "-fomit-frame-pointer"
build_programs "$work/build-coverage" "--coverage -fomit-frame-pointer"

suite() {
    local folder=$1 file=$2
    : >"$file"
    for program in $programs; do
        printf '"%s" --gtest_brief=1 > NUL\r\nif errorlevel 1 exit /b 1\r\n' "$(windows_path "$folder/bin/$program.exe")" >>"$file"
    done
}
suite "$work/build-debug" "$work/suite.cmd"
suite "$work/build-coverage" "$work/coverage.cmd"

seconds() { python3 -c "import sys; print('%.2f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$1" "$2"; }
best_plain=""
best_collect=""
symbols=""
for round in $(seq "$rounds"); do
    start=$(date +%s.%N)
    "$run" cmd /c "$(windows_path "$work/suite.cmd")" >/dev/null
    plain=$(seconds "$start" "$(date +%s.%N)")
    start=$(date +%s.%N)
    "$run" build/bin/HitmapperCmd.exe collect --breakpoints "$(windows_path "$work/trace.xml")" \
        --sln "$(windows_path "$work/after")" --json "$(windows_path "$work/collect.json")" \
        -- "$(windows_path "$work/suite.cmd")" >"$work/collect.log" 2>&1 || true
    collected=$(seconds "$start" "$(date +%s.%N)")
    round_symbols=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['program']['symbolSeconds'])" \
        "$work/collect.json")
    echo "round $round: plain $plain s, collect $collected s (symbols $round_symbols s)"
    if [ -z "$best_plain" ] || python3 -c "import sys; sys.exit(float(sys.argv[1]) >= float(sys.argv[2]))" "$plain" "$best_plain"; then
        best_plain=$plain
    fi
    if [ -z "$best_collect" ] || python3 -c "import sys; sys.exit(float(sys.argv[1]) >= float(sys.argv[2]))" "$collected" "$best_collect"; then
        best_collect=$collected
        symbols=$round_symbols
    fi
done
grep -E "^Run |^Program |^Not measured" "$work/collect.log" || true

# The reference: the coverage build run plainly, its counts read with gcov.
find "$work/build-coverage" -name '*.gcda' -delete
"$run" cmd /c "$(windows_path "$work/coverage.cmd")" >/dev/null
python3 - "$work" <<'PY'
import json, pathlib, subprocess, sys
work = pathlib.Path(sys.argv[1])
after = str(work / 'after') + '/'
counts = {}
for data in (work / 'build-coverage').rglob('*.gcda'):
    out = subprocess.run(['x86_64-w64-mingw32-gcov', '--json-format', '--stdout', str(data)], cwd=data.parent,
                         capture_output=True, text=True).stdout
    for document in out.splitlines():
        for entry in json.loads(document)['files']:
            if not entry['file'].startswith(after):
                continue
            path = entry['file'][len(after):]
            for line in entry['lines']:
                key = (path, line['line_number'])
                counts[key] = counts.get(key, 0) + line['count']
report = json.load(open(work / 'collect.json', encoding='utf-8'))
hits = {}
for entry in report['files']:
    for line in entry['hitLines']:
        hits[(entry['path'], line['line'])] = line['count']
    for line in entry['notHitLines']:
        hits[(entry['path'], line)] = 0
both = [key for key in hits if key in counts]
agree = [key for key in both if (hits[key] > 0) == (counts[key] > 0)]
only_collector = [key for key in hits if key not in counts]
text = lambda key: (work / 'after' / key[0]).read_text(errors='replace').split('\n')[key[1] - 1].strip()
# gcov's conventions (docs/report.md): a function's closing brace, and a class's opening line (the
# code of its implicit constructor and destructor), are no lines of gcov's.
convention = lambda key: text(key) == '}' or (text(key).startswith(('struct ', 'class ')) and text(key).endswith('{'))
others = [key for key in only_collector if not convention(key)]
print(f'gcov agreement: {len(agree)} of {len(both)} changed lines both call code '
      f'({100.0 * len(agree) / max(1, len(both)):.1f}%); {len(only_collector)} code to the collector alone, '
      f'{len(only_collector) - len(others)} of them by gcov\'s conventions')
for key in others:
    print(f'  code to the collector alone {key[0]}:{key[1]}: {text(key)}')
for key in sorted(set(both) - set(agree)):
    print(f'  disagree {key[0]}:{key[1]} gcov {counts[key]} collector {hits[key]}: {text(key)}')
PY
python3 - "$best_plain" "$best_collect" "$symbols" <<'PY'
import sys
plain, collected, symbols = map(float, sys.argv[1:4])
print(f'plain {plain:.2f} s, one-shot under collect {collected:.2f} s: {collected / plain:.2f}x the plain run; '
      f'reading debug information {symbols:.2f} s: {100 * symbols / plain:.1f}% of the plain run')
PY
