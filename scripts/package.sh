#!/usr/bin/env bash
# Makes the release zip for Windows users: installs what is missing, builds the three programs and
# writes build/Hitmapper-<version>-win64.zip (the programs, the README and the licences).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target package
ls "$repo"/build/Hitmapper-*-win64.zip
