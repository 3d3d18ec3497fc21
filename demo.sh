#!/usr/bin/env bash
# Builds the Parvelle demo and runs it under Wine in the Polish code page
# (scripts/run-demo.sh). With an X display (DISPLAY set) the window opens
# there: the script saves build/demo.png once the messages show and ends when
# the program is closed. Without one the program runs on a private Xvfb
# display: the script waits for its window, saves build/demo.png, closes the
# program through its menu (Plik, Koniec) and ends.
# Either way the exit status is the program's, and a failure (the display
# cannot be reached, Wine does not start the program, the program fails) is
# told in one line.
#   ./demo.sh --unicode   the same with the Unicode example (the control in
#                         UTF-8 mode, many scripts and emoji): the screenshot
#                         is build/demo-unicode.png, and Alt+F4 closes it.
#   ./demo.sh --dpi 144   on a display of 144 dots per inch (150 % scaling;
#                         any of 96 to 480), in a Wine prefix of its own: the
#                         screenshot is build/demo-144.png (with --unicode
#                         build/demo-unicode-144.png).
set -euo pipefail
cd "$(dirname "$0")"

usage() {
  echo "usage: ./demo.sh [--unicode] [--dpi 96..480]" >&2
  exit 2
}
unicode=
dpi=
while [ $# -gt 0 ]; do
  case "$1" in
  --unicode) unicode=1 ;;
  --dpi)
    [ $# -ge 2 ] || usage
    dpi=$2
    shift
    ;;
  --dpi=*) dpi=${1#--dpi=} ;;
  *) usage ;;
  esac
  shift
done
if [ -n "$dpi" ]; then
  [[ "$dpi" =~ ^[0-9]+$ ]] || usage
  dpi=$((10#$dpi))
  if [ "$dpi" -lt 96 ] || [ "$dpi" -gt 480 ]; then usage; fi
fi
kind=demo
target=Parvelle
if [ -n "$unicode" ]; then
  kind=unicode
  target=ListMsgsUnicode
fi

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DGTEST_SOURCE_DIR=/usr/src/googletest
cmake --build build --target "$target"

exec scripts/run-demo.sh build "$kind" "$dpi"
