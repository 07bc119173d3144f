#!/usr/bin/env bash
# Takes docs/collect-page.png: the page of `collect --each-test` over the GoogleTest program of
# testing/data/collect_gtest (a trace run over its before and after trees, then each test run under
# the collector), rendered by headless Chromium.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
source "$repo/scripts/lib.sh"
cmake --build build --target HitmapperCmd calc_tests >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$repo/testing/data/collect_gtest"
scripts/wine-run build/bin/HitmapperCmd.exe --before "$(windows_path "$data/before")" \
    --after "$(windows_path "$data/after")" --output "$(windows_path "$work/trace.xml")" --trace >/dev/null 2>&1
# The program where a user keeps it, on the prefix's own drive.
prefix="${HITMAPPER_WINEPREFIX:-$repo/.wine}"
mkdir -p "$prefix/drive_c/tests"
cp build/collect_gtest/calc_tests.exe "$prefix/drive_c/tests/"
scripts/wine-run build/bin/HitmapperCmd.exe collect --breakpoints "$(windows_path "$work/trace.xml")" \
    --sln "$(windows_path "$data/after")" --html "$(windows_path "$work/report.html")" --each-test \
    -- 'C:\tests\calc_tests.exe' >/dev/null 2>&1 || true
rm -rf "$prefix/drive_c/tests"
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" --hide-scrollbars \
    --window-size=1100,1300 --screenshot="$repo/docs/collect-page.png" "file://$work/report.html" 2>/dev/null
echo "wrote docs/collect-page.png"
