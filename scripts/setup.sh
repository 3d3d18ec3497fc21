#!/usr/bin/env bash
# Installs the cross compilers, Wine (64-bit, and 32-bit for the i686 build's
# tests), the tools the build, the tests and the demo need, and the fonts
# Wine's Uniscribe falls back to for the scripts Tahoma lacks (Greek and
# Hebrew from DejaVu, Han, Kana and Hangul from WenQuanYi, emoji from
# Symbola; Wine finds them through fontconfig). Installs nothing when
# everything is already there.
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64
  binutils-mingw-w64-i686 mingw-w64-x86-64-dev mingw-w64-i686-dev
  wine wine64 wine32:i386 fonts-wine googletest cmake ninja-build
  xvfb xdotool imagemagick xclip x11-utils python3
  fonts-dejavu-core fonts-wqy-microhei fonts-symbola
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# 32-bit Wine comes from Debian's i386 packages (multiarch).
if ! { dpkg --print-architecture; dpkg --print-foreign-architectures; } | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
