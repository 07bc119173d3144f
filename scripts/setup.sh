#!/usr/bin/env bash
# Installs everything a machine needs to build and test Hitmapper, from Debian's packages.
# Idempotent and non-interactive: packages already present are not fetched again.
set -euo pipefail

packages=(
    cmake ninja-build
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    g++-mingw-w64-i686-posix
    wine wine64
    xvfb xauth x11-apps imagemagick
    locales
    fonts-horai-umefont fonts-wine
    googletest libbenchmark-dev libcli11-dev
    clang libclang-rt-14-dev lld
    git bc python3 libxml2-utils
    chromium
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

sudo=""
if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The mingw compilers come in two thread models; the posix one is needed for std::thread and std::mutex.
for tool in x86_64-w64-mingw32-g++ x86_64-w64-mingw32-gcc; do
    if [ "$(readlink -f "$(command -v $tool)")" != "$(readlink -f /usr/bin/$tool-posix)" ]; then
        $sudo update-alternatives --set "$tool" "/usr/bin/$tool-posix" >/dev/null
    fi
done

# Wine answers GetACP() with 932 only when the glibc locale really exists.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    echo "setup: generating the ja_JP.UTF-8 locale"
    $sudo localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
