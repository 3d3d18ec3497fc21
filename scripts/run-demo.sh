#!/usr/bin/env bash
# Runs a built demo program under Wine in the Polish code page: what
# ./demo.sh does once it has built it.
#   run-demo.sh BUILD_DIR demo|unicode [DPI]
# demo is Parvelle (BUILD_DIR/host/Parvelle.exe), unicode the Unicode example
# (BUILD_DIR/examples/ListMsgsUnicode.exe); DPI (96 to 480) runs it in a
# Wine prefix whose display has that many dots per inch.
# With an X display (DISPLAY set) the window opens there: the script saves
# its screenshot once the messages show and ends when the program does.
# Without one the program runs on a private Xvfb display: the script saves
# the screenshot, closes the program (the demo through its menu, Plik,
# Koniec; the example with Alt+F4) and ends.
# The screenshot is BUILD_DIR/demo.png or demo-unicode.png, with -DPI before
# .png when DPI is given. The exit status is the program's; when something
# fails (the display, Wine, the program) one line on standard error says what.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
kind=$2
dpi=${3:-}

say() { echo "demo: $*"; }
# fail TEXT [CODE]: TEXT on standard error; the exit status CODE, else 1.
fail() {
  echo "demo: $1" >&2
  exit "${2:-1}"
}

# The prefix kind and the names of the files of a run at another scale.
prefix_suffix=
name_suffix=
if [ -n "$dpi" ]; then
  name_suffix="-$dpi"
  # The usual prefixes are at 96 already.
  [ "$dpi" -eq 96 ] || prefix_suffix="-dpi$dpi"
fi
case "$kind" in
unicode)
  name=ListMsgsUnicode
  program=$build/examples/ListMsgsUnicode.exe
  title='ListMsgs Unicode'
  shot=$build/demo-unicode$name_suffix.png
  display_file=$build/demo-unicode$name_suffix.display
  # The boxes of both people's messages: they alternate, so whatever part of
  # the list is in view shows both.
  painted_colours=('#E3F3FF' '#FFFFE5')
  ;;
demo)
  name=Parvelle
  program=$build/host/Parvelle.exe
  title=Parvelle
  shot=$build/demo$name_suffix.png
  display_file=$build/demo$name_suffix.display
  # The control's background colour (255,245,183).
  painted_colours=('#FFF5B7')
  ;;
*)
  echo "usage: run-demo.sh BUILD_DIR demo|unicode [DPI]" >&2
  exit 2
  ;;
esac
[ -f "$program" ] || fail "$program is not built"

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
timeout=20 # seconds, for every wait
desktop=
[ -z "${DISPLAY:-}" ] || desktop=1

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

if [ -n "$desktop" ]; then
  # A real desktop: its window manager manages the window. Without the
  # display Wine makes no window, and says so only in its debug output.
  ! command -v xdpyinfo >/dev/null || xdpyinfo >/dev/null 2>&1 ||
    fail "the X display $DISPLAY cannot be reached (unset DISPLAY to run on a virtual display of its own)"
  WINEPREFIX=$("$here/wine-prefix.sh" "$build" "desktop$prefix_suffix")
  export WINEPREFIX
else
  WINEPREFIX=$("$here/wine-prefix.sh" "$build" "x11$prefix_suffix")
  export WINEPREFIX
  # Lengths on the screen at 96 DPI, grown with the scale like the window.
  scaled() { echo $(($1 * ${dpi:-96} / 96)); }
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
fi

env LC_ALL=pl_PL.UTF-8 wine "$program" &
app_pid=$!

# finish: waits for the program to end; its exit code is left in $code.
finish() {
  code=0
  wait "$app_pid" || code=$?
  app_pid=
}
# end_run: the run ends with the program's exit code, a failure told in a line.
end_run() {
  finish
  [ "$code" -eq 0 ] || fail "$name ended with exit code $code" "$code"
  say "the program ended with exit code 0"
  exit 0
}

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
  if ! kill -0 "$app_pid" 2>/dev/null; then
    [ -n "$window" ] && end_run
    finish
    [ "$code" -ne 0 ] || code=1
    fail "$name ended with exit code $code before showing its window: Wine did not start it, or it could not make its window" "$code"
  fi
  [ -n "$window" ] || window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1 || true)
  if [ -n "$window" ] && import -window "$window" "$shot" 2>/dev/null && shows_messages "$shot"; then
    painted=1
    break
  fi
  sleep 0.2
done
if [ -n "$painted" ]; then
  # One more picture a moment later, when the emoticons have moved on a frame.
  sleep 0.5
  import -window "$window" "$shot" 2>/dev/null || painted=
fi
if [ -n "$desktop" ]; then
  # The user has the window; a picture missed (the window hidden or closed
  # at once) is no failure of the program.
  if [ -n "$painted" ]; then
    say "screenshot: $shot"
  else
    rm -f "$shot"
    say "no screenshot: the window showed no messages within ${timeout}s"
  fi
  end_run
fi
[ -n "$window" ] || fail "no window \"$title\" within ${timeout}s"
[ -n "$painted" ] || fail "the window showed no messages within ${timeout}s"
say "screenshot: $shot"

# A click on the caption first, for the focus; then the demo's Plik, Koniec
# from the keyboard, or Alt+F4 for the example, which has no menu.
xdotool mousemove --window "$window" "$(scaled 200)" "$(scaled 8)" click 1
sleep 0.3
if [ "$kind" = unicode ]; then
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
end_run
