#!/usr/bin/env bash
# The release as a user gets it: the zip holds exactly the programs, the README and the licences;
# unpacked into a fresh folder, HitmapperCmd.exe writes the same file as the build tree's program;
# from a folder nobody can write (a read-only mount, as a program folder is to a user), both the
# command line and the dialog still run, and nothing is written beside them.
#   package_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/scripts/lib.sh"
run="$repo/scripts/wine-run"
work=$(mktemp -d "${TMPDIR:-/tmp}/package-test.XXXXXX")
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
cleanup() {
    # Lazily: the persistent wineserver may still hold the folder of a program that ran there.
    mountpoint -q "$work/ro" && umount -l "$work/ro"
    rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$build" --target package >/dev/null || { echo "FAILED: the package target"; exit 1; }
version=$(sed -n 's/.*kHitmapperVersion\[\] = "\(.*\)";/\1/p' "$build/generated/hitmapper_version.h")
zip="$build/Hitmapper-$version-win64.zip"
[ -f "$zip" ] || { echo "FAILED: no $zip"; exit 1; }

top="Hitmapper-$version-win64"
listing=$(python3 - "$zip" <<'PY'
import sys, zipfile
for name in sorted(zipfile.ZipFile(sys.argv[1]).namelist()):
    if not name.endswith('/'):
        print(name)
PY
)
expected=$(printf '%s\n' "$top/DuomatchU_Tool.exe" "$top/Hitmapper.exe" "$top/HitmapperCmd.exe" "$top/README.md" \
    "$top/licenses/CLI11.txt" "$top/licenses/gcc-runtime.txt" "$top/licenses/mingw-w64-runtime.txt" | sort)
[ "$listing" = "$expected" ] || fail "the zip holds:"$'\n'"$listing"

# Two unpacked copies: one for a folder the user can write, one untouched for the read-only mount.
for copy in unpacked pristine; do
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work/$copy"
done
unpacked="$work/unpacked/$top"
example="$repo/examples"
example_args=(--before "$(windows_path "$example/before")" --after "$(windows_path "$example/after")"
    --input "$(windows_path "$example/breakpoints.xml")" --label example)

# The build tree's program gives the file to compare with.
"$run" "$build/bin/HitmapperCmd.exe" "${example_args[@]}" --output "$(windows_path "$work/reference.xml")" \
    >/dev/null 2>&1 || fail "the build tree's HitmapperCmd.exe"

(cd "$unpacked" && "$run" "$unpacked/HitmapperCmd.exe" "${example_args[@]}" \
    --output "$(windows_path "$work/unpacked.xml")") >"$work/unpacked.log" 2>&1 ||
    fail "HitmapperCmd.exe from the unpacked zip: $(cat "$work/unpacked.log")"
cmp -s "$work/reference.xml" "$work/unpacked.xml" || fail "the unpacked program wrote another file"
version_line=$("$run" "$unpacked/HitmapperCmd.exe" --version | tr -d '\r')
[ "$version_line" = "HitmapperCmd $version" ] || fail "--version says '$version_line'"

# A folder nobody can write: the same files, unpacked, seen through a read-only mount.
mkdir -p "$work/ro"
if ! mount --bind "$work/pristine" "$work/ro" || ! mount -o remount,bind,ro "$work/ro"; then
    echo "FAILED: cannot mount a read-only folder (run as root)"
    exit 1
fi
ro="$work/ro/$top"
touch "$ro/probe" 2>/dev/null && fail "the read-only folder takes files"
before_listing=$(ls -A "$ro")
# Nothing of an earlier run may stand in the user's folder, so that what this run keeps there shows.
prefix="${HITMAPPER_WINEPREFIX:-$repo/.wine}"
userdata=$(find "$prefix/drive_c/users" -maxdepth 4 -type d -path '*AppData/Roaming' 2>/dev/null | head -n 1)
[ -n "$userdata" ] && rm -rf "$userdata/Hitmapper"

for mode in builtin external; do
    (cd "$ro" && "$run" "$ro/HitmapperCmd.exe" "${example_args[@]}" --comparer "$mode" \
        --output "$(windows_path "$work/readonly-$mode.xml")") >"$work/readonly.log" 2>&1 ||
        fail "HitmapperCmd.exe --comparer $mode from a read-only folder: $(cat "$work/readonly.log")"
    cmp -s "$work/reference.xml" "$work/readonly-$mode.xml" || fail "a read-only folder gave another file ($mode)"
done

# The dialog from the read-only folder, started in it as Explorer starts it: the run is written,
# and its settings go to the user's folder.
(cd "$ro" && "$run" "$build/bin/run_example.exe" "$(windows_path "$example/before")" "$(windows_path "$example/after")" \
    "$(windows_path "$example/after")" "$(windows_path "$example/breakpoints.xml")" \
    "$(windows_path "$work/readonly-dialog.xml")" example --program "$(windows_path "$ro/Hitmapper.exe")") \
    >"$work/dialog.log" 2>&1 || fail "the dialog from a read-only folder: $(cat "$work/dialog.log")"
cmp -s "$work/reference.xml" "$work/readonly-dialog.xml" || fail "the dialog from a read-only folder wrote another file"
[ "$(ls -A "$ro")" = "$before_listing" ] || fail "something was written beside the programs"
userdata=$(find "$prefix/drive_c/users" -maxdepth 4 -type d -path '*AppData/Roaming' 2>/dev/null | head -n 1)
for kept in Hitmapper.ini NoneFile.dat LogFile.txt; do
    [ -f "$userdata/Hitmapper/$kept" ] || fail "$kept is not in the user's folder: $(ls -A "$userdata" "$userdata/Hitmapper")"
done
rm -rf "$userdata/Hitmapper"

if [ "$failures" -eq 0 ]; then
    echo "package: $top.zip as listed, the same file from the build tree, a fresh folder and a read-only one"
fi
[ "$failures" -eq 0 ]
