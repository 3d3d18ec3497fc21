#!/usr/bin/env bash
# Builds the Parvelle demo and runs it under Wine in the Polish code page.
# With an X display (DISPLAY set) the window opens there and the script ends
# when it is closed. Without one the program runs on a private Xvfb display:
# the script waits for its window, saves build/demo.png, closes the program
# through its menu (Plik, Koniec) and ends with the program's exit code.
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
# The prefix kind and the names of the files of a run at another scale.
prefix_suffix=
name_suffix=
if [ -n "$dpi" ]; then
  name_suffix="-$dpi"
  # The usual prefixes are at 96 already.
  [ "$dpi" -eq 96 ] || prefix_suffix="-dpi$dpi"
fi
if [ -n "$unicode" ]; then
  target=ListMsgsUnicode
  program=build/examples/ListMsgsUnicode.exe
  title='ListMsgs Unicode'
  shot=build/demo-unicode$name_suffix.png
  display_file=build/demo-unicode$name_suffix.display
  # The boxes of both people's messages: they alternate, so whatever part of
  # the list is in view shows both.
  painted_colours=('#E3F3FF' '#FFFFE5')
else
  target=Parvelle
  program=build/host/Parvelle.exe
  title=Parvelle
  shot=build/demo$name_suffix.png
  display_file=build/demo$name_suffix.display
  # The control's background colour (255,245,183).
  painted_colours=('#FFF5B7')
fi

bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DGTEST_SOURCE_DIR=/usr/src/googletest
cmake --build build --target "$target"

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

if [ -n "${DISPLAY:-}" ]; then
  # A real desktop: its window manager manages the window.
  WINEPREFIX=$(scripts/wine-prefix.sh build "desktop$prefix_suffix")
  export WINEPREFIX
  exec env LC_ALL=pl_PL.UTF-8 wine "$program"
fi
WINEPREFIX=$(scripts/wine-prefix.sh build "x11$prefix_suffix")
export WINEPREFIX
# Lengths on the screen at 96 DPI, grown with the scale like the window.
scaled() { echo $(($1 * ${dpi:-96} / 96)); }

timeout=20 # seconds, for every wait
say() { echo "demo: $*"; }

xvfb_pid=
app_pid=
cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then
    # Wine's processes leave once the program has; then the display goes.
    timeout 10 wineserver -w 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -f "$display_file"
}
trap cleanup EXIT
fail() {
  echo "demo: $*" >&2
  exit 1
}

# Xvfb picks a free display and writes its number.
rm -f "$display_file"
Xvfb -displayfd 9 -screen 0 "$(scaled 1024)x$(scaled 768)x24" -nolisten tcp 9>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq $((timeout * 10))); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
  sleep 0.1
done
[ -s "$display_file" ] || fail "Xvfb gave no display within ${timeout}s"
export DISPLAY=":$(head -n1 "$display_file")"
say "running on the virtual display $DISPLAY"

env LC_ALL=pl_PL.UTF-8 wine "$program" &
app_pid=$!

# True when picture $1 shows every colour of painted_colours.
shows_messages() {
  local colours
  colours=$(convert "$1" -format %c histogram:info:-) || return 1
  for c in "${painted_colours[@]}"; do
    grep -qi "$c" <<<"$colours" || return 1
  done
}

# The window, and then its first picture of the list: the colours above
# show in it once the messages are painted.
window=
painted=
end=$(($(date +%s) + timeout))
while [ "$(date +%s)" -le "$end" ]; do
  kill -0 "$app_pid" 2>/dev/null || fail "the program ended before showing its window"
  [ -n "$window" ] || window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1 || true)
  if [ -n "$window" ] && import -window "$window" "$shot" 2>/dev/null && shows_messages "$shot"; then
    painted=1
    break
  fi
  sleep 0.2
done
[ -n "$window" ] || fail "no window \"$title\" within ${timeout}s"
[ -n "$painted" ] || fail "the window showed no messages within ${timeout}s"
# One more picture a moment later, when the emoticons have moved on a frame.
sleep 0.5
import -window "$window" "$shot"
say "screenshot: $shot"

# A click on the caption first, for the focus; then the demo's Plik, Koniec
# from the keyboard, or Alt+F4 for the example, which has no menu.
xdotool mousemove --window "$window" "$(scaled 200)" "$(scaled 8)" click 1
sleep 0.3
if [ -n "$unicode" ]; then
  how="Alt+F4"
  xdotool key alt+F4
else
  how="Plik, Koniec"
  xdotool key alt+p
  sleep 0.3
  xdotool key k
fi
end=$(($(date +%s) + timeout))
while kill -0 "$app_pid" 2>/dev/null; do
  [ "$(date +%s)" -le "$end" ] || fail "the program still runs ${timeout}s after $how"
  sleep 0.1
done
code=0
wait "$app_pid" || code=$?
app_pid=
say "the program ended with exit code $code"
exit "$code"
