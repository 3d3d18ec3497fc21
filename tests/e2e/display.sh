# start_display SCREEN: a free X display of that size and depth
# (WIDTHxHEIGHTxDEPTH): Xvfb picks it and writes its number into
# $work/display. Sets xvfb_pid and DISPLAY. Sourced; the test sets work and
# timeout, and defines fail.
start_display() {
    rm -f "$work/display"
    Xvfb -displayfd 9 -screen 0 "$1" -nolisten tcp 9>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq $((timeout * 10))); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb gave no display within ${timeout}s"
    export DISPLAY=":$(head -n1 "$work/display")"
}
