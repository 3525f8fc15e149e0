#!/usr/bin/env bash
# Installs everything the build, the demo and the tests need on Debian 12.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  make cmake g++ python3
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev
  wine wine32 xvfb xauth locales
  fonts-wqy-zenhei fonts-dejavu-core fonts-wine
  googletest libgtest-dev
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo_cmd dpkg --add-architecture i386
  missing+=(wine32)
fi
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# Tests run the program under code page 936 too: Wine takes the code page from
# LANG and its file names from the Unix locale, which must exist for Chinese
# file names to work.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  $sudo_cmd localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
