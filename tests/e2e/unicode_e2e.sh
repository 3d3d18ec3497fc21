#!/usr/bin/env bash
# End-to-end test of the Unicode example: the real program on its own Xvfb
# display, at 96 DPI and at 144 (150 %), driven with the keyboard and the
# mouse. It keeps the keyboard focus where it was over a minimise and a
# restore, and at 144 DPI its window and input box grow with the scale.
#   unicode_e2e.sh UNICODE_EXE WINDOWTEXT_EXE BUILD_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=$1
reader=$2
work="$3/e2e-unicode"
name=unicode_e2e
title='ListMsgs Unicode'
# shellcheck source=lib.sh
. "$here/lib.sh"

# run_program: starts it and waits for its window; main and size are set.
run_program() {
    env LC_ALL=pl_PL.UTF-8 wine "$exe" >"$work/program.log" 2>&1 &
    app_pid=$!
    main=$(wait_window "$title")
    size=$(geometry)
    say "main window $main, $size"
}

# close_program: Alt+F4 ends it with exit code 0.
close_program() {
    local end code
    stop_notepad
    xdotool key alt+F4
    end=$(deadline)
    while kill -0 "$app_pid" 2>/dev/null; do
        [ "$(date +%s)" -le "$end" ] || fail "the program still runs ${timeout}s after Alt+F4"
        sleep 0.1
    done
    wait "$app_pid"
    code=$?
    app_pid=
    [ "$code" -eq 0 ] || fail "exit code $code after Alt+F4"
}

# window_size, box_size: the outer sizes (WIDTHxHEIGHT) of the main window
# and of the input box, as the program made them.
window_size() { sizes "$title" | sed -n 's/^ListMsgsUnicode\t//p'; }
box_size() { sizes "$title" | sed -n 's/^Edit\t//p'; }

# --- at 96 DPI: the focus over a minimise and a restore ----------------------

start_session x11 1024x768
run_program
window96=$(window_size)
box96=$(box_size)
say "at 96 DPI: window $window96, input box $box96"
[ -n "$window96" ] && [ -n "$box96" ] || fail "no sizes of the window and the input box"

wait_focus Edit "at start"
xdotool type --delay 40 "a1"
wait_input "a1"
minimise_and_restore "from the input box"
wait_focus Edit "restored, from the input box"
xdotool type --delay 40 "b2"
wait_input "a1b2"
# A click in the list, in its upper half (messages, no link there), gives it
# the focus.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove --window "$main" $((WIDTH / 2)) $((HEIGHT / 4)) click 1
wait_focus ListMsgsV01 "a click in the list"
minimise_and_restore "from the list"
wait_focus ListMsgsV01 "restored, from the list"
say "ok: minimised and restored, the focus is back in the input box or the list"
close_program
stop_session

# --- at 144 DPI: the window and the input box at 150 % -----------------------

# The 96-DPI size grown by 144/96, rounded as MulDiv does.
grown() {
    local w=${1%x*} h=${1#*x}
    echo "$(((w * 144 + 48) / 96))x$(((h * 144 + 48) / 96))"
}
start_session x11-dpi144 1536x1152
run_program
window144=$(window_size)
box144=$(box_size)
say "at 144 DPI: window $window144, input box $box144"
[ "$window144" = "$(grown "$window96")" ] ||
    fail "at 144 DPI the window is $window144, not $(grown "$window96")"
# The box spans the client area, whose width the frame's borders take from;
# its height is the program's own.
[ "${box144#*x}" = "$(grown "$box96" | sed 's/.*x//')" ] ||
    fail "at 144 DPI the input box is ${box144#*x} pixels high, not $(grown "$box96" | sed 's/.*x//')"
say "ok: at 144 DPI the window and the input box are 150 % of their sizes at 96"
close_program
say "PASS"
