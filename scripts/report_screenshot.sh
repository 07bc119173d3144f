#!/usr/bin/env bash
# Takes docs/report.png: the report page of a trace run over the bundled example (made natively by
# report_example), rendered by headless Chromium.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
if [ ! -f build-native/build.ninja ]; then
    cmake -S . -B build-native -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build-native --target report_example >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build-native/examples/report_example examples/before examples/after "$work" >/dev/null
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile" --hide-scrollbars \
    --window-size=1100,1120 --screenshot="$repo/docs/report.png" "file://$work/report.html" 2>/dev/null
echo "wrote docs/report.png"
