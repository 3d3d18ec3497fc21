#!/usr/bin/env bash
# What ./demo.sh tells its user, through scripts/run-demo.sh (what it runs
# once the programs are built) and scripts/wine-prefix.sh:
# - making a Wine prefix says so in one line, and only the first time;
# - without a display the programs end with a non-zero exit code, and the
#   script says in one line that the display cannot be reached and fails;
# - on a display of the user's (DISPLAY set) at 144 DPI the script saves the
#   screenshot and ends with the program's exit code.
#   demo_script.sh PARVELLE_EXE UNICODE_EXE BUILD_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
parvelle=$1
unicode=$2
work="$3/e2e-script"
timeout=20 # seconds, for every wait

say() { echo "demo_script: $*"; }
fail() {
    echo "demo_script: FAIL: $*" >&2
    exit 1
}

for tool in Xvfb xdotool convert wine wineserver; do
    command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/setup.sh installs the tools)"
done

# shellcheck source=display.sh
. "$here/display.sh"

xvfb_pid=
run_pid=
cleanup() {
    if [ -n "$run_pid" ] && kill -0 "$run_pid" 2>/dev/null; then kill "$run_pid" 2>/dev/null; fi
    for prefix in "$work"/fresh/wineprefix-x11 "$work"/wineprefix-desktop-dpi144; do
        [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null
    done
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
}
trap cleanup EXIT

# The run's own build folder: the programs where run-demo.sh looks for them,
# its prefixes and pictures beside them.
mkdir -p "$work/host" "$work/examples"
cp "$parvelle" "$work/host/Parvelle.exe"
cp "$unicode" "$work/examples/ListMsgsUnicode.exe"
rm -f "$work"/*.png "$work"/*.log

# lines FILE: how many lines FILE holds.
lines() { wc -l <"$1" | tr -d ' '; }

# --- a Wine prefix made anew says so once ------------------------------------

rm -rf "$work/fresh"
mkdir -p "$work/fresh"
prefix=$("$root/scripts/wine-prefix.sh" "$work/fresh" x11 2>"$work/prefix-first.log") ||
    fail "wine-prefix.sh failed: $(cat "$work/prefix-first.log")"
[ "$prefix" = "$work/fresh/wineprefix-x11" ] || fail "wine-prefix.sh printed \"$prefix\""
[ "$(lines "$work/prefix-first.log")" -eq 1 ] && grep -q "setting up the Wine prefix $prefix" "$work/prefix-first.log" ||
    fail "making the prefix said \"$(cat "$work/prefix-first.log")\", not one line that it sets it up"
"$root/scripts/wine-prefix.sh" "$work/fresh" x11 >/dev/null 2>"$work/prefix-again.log" ||
    fail "wine-prefix.sh failed the second time"
[ ! -s "$work/prefix-again.log" ] || fail "a prefix already made said \"$(cat "$work/prefix-again.log")\""
say "ok: making a prefix says so in one line, and only the first time"

# --- no display: the programs fail, and the script says why ------------------

# A display nobody serves.
missing=99
while [ -e "/tmp/.X11-unix/X$missing" ] || [ -e "/tmp/.X$missing-lock" ]; do missing=$((missing + 1)); done
for program in "$parvelle" "$unicode"; do
    code=0
    env DISPLAY=":$missing" WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        LC_ALL=pl_PL.UTF-8 timeout 120 wine "$program" >/dev/null 2>&1 || code=$?
    [ "$code" -ne 0 ] || fail "$(basename "$program") ended with exit code 0 without its window"
    [ "$code" -ne 124 ] || fail "$(basename "$program") still ran after 120 s without its window"
done
say "ok: without their window the programs end with a non-zero exit code"

for kind in demo unicode; do
    code=0
    DISPLAY=":$missing" timeout 120 "$root/scripts/run-demo.sh" "$work" "$kind" \
        >"$work/$kind-nodisplay.out" 2>"$work/$kind-nodisplay.err" || code=$?
    [ "$code" -ne 0 ] || fail "run-demo.sh $kind on a display nobody serves ended with exit status 0"
    [ "$code" -ne 124 ] || fail "run-demo.sh $kind on a display nobody serves still ran after 120 s"
    [ "$(lines "$work/$kind-nodisplay.err")" -eq 1 ] &&
        grep -q "display :$missing cannot be reached" "$work/$kind-nodisplay.err" ||
        fail "run-demo.sh $kind said \"$(cat "$work/$kind-nodisplay.err")\", not that :$missing cannot be reached"
done
say "ok: on a display nobody serves the script says so in one line and fails"

# --- the user's display at 144 DPI: the screenshot is saved ------------------

start_display 1536x1152x24
say "display $DISPLAY"

"$root/scripts/run-demo.sh" "$work" demo 144 >"$work/desktop.out" 2>"$work/desktop.err" &
run_pid=$!
# Its prefix may be made first.
end=$(($(date +%s) + 120))
until grep -q '^demo: screenshot: ' "$work/desktop.out"; do
    kill -0 "$run_pid" 2>/dev/null ||
        fail "run-demo.sh ended before its screenshot: $(cat "$work/desktop.out" "$work/desktop.err")"
    [ "$(date +%s)" -le "$end" ] || fail "no screenshot within 120 s: $(cat "$work/desktop.out")"
    sleep 0.2
done
[ "$(sed -n 's/^demo: screenshot: //p' "$work/desktop.out")" = "$work/demo-144.png" ] ||
    fail "the screenshot is not $work/demo-144.png: $(cat "$work/desktop.out")"
# The control's background colour (255,245,183) is in it.
convert "$work/demo-144.png" -format %c histogram:info:- | grep -qi '#FFF5B7' ||
    fail "the screenshot shows no messages"
# A click in the window, for the focus, and Alt+F4 close it.
window=$(xdotool search --onlyvisible --name '^Parvelle$' | head -n1)
[ -n "$window" ] || fail "no Parvelle window"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 3)) click 1
sleep 0.3
xdotool key alt+F4
code=0
end=$(($(date +%s) + timeout))
while kill -0 "$run_pid" 2>/dev/null; do
    [ "$(date +%s)" -le "$end" ] || fail "run-demo.sh still runs ${timeout}s after Alt+F4"
    sleep 0.1
done
wait "$run_pid" || code=$?
run_pid=
[ "$code" -eq 0 ] || fail "run-demo.sh ended with $code: $(cat "$work/desktop.err")"
grep -q '^demo: the program ended with exit code 0$' "$work/desktop.out" ||
    fail "run-demo.sh did not say the program's exit code: $(cat "$work/desktop.out")"
say "ok: on the user's display at 144 DPI the script saves demo-144.png and ends with the program"
say "PASS"
