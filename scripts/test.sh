#!/usr/bin/env bash
# The whole test run: installs what is missing, builds the Windows programs (cross) and the native
# libraries, runs the Windows tests under Wine, the native tests and a short fuzz run, and the native
# tests once more built with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer.
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"

bash scripts/setup.sh || exit 1

set -e
cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
cmake -S . -B build-native -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHITMAPPER_FUZZ=ON -DHITMAPPER_BENCHMARKS=ON >/dev/null
cmake --build build-native
# The native tests again, instrumented: a memory fault or a leak fails the run. Only the test
# programs are built (no fuzz targets, no benchmarks).
cmake -S . -B build-sanitize -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHITMAPPER_FUZZ=OFF -DHITMAPPER_BENCHMARKS=OFF \
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" >/dev/null
cmake --build build-sanitize
set +e

passed=0
failed=0
tally() {
    # ctest closes with "NN% tests passed, F tests failed out of T".
    local line total fails
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
    if [ -z "$line" ]; then
        failed=$((failed + 1))
        return
    fi
    fails=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$line")
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + total - fails))
    failed=$((failed + fails))
}

log=$(mktemp)
echo "== native tests and fuzz run"
(cd build-native && ctest --output-on-failure) 2>&1 | tee "$log"
tally "$log"

echo "== native tests under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure) 2>&1 |
    tee "$log"
tally "$log"

echo "== Windows tests under Wine"
if [ -n "${DISPLAY:-}" ]; then
    (cd build && ctest --output-on-failure) 2>&1 | tee "$log"
else
    # One X server for the whole run: each extra one costs half a second.
    (cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure) 2>&1 | tee "$log"
fi
tally "$log"
rm -f "$log"

echo
echo "programs: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
