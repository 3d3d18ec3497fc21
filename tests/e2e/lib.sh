# What the end-to-end tests share: their own Xvfb display and Wine prefix,
# waits for windows, texts and the keyboard focus, what a screen reader reads
# of the list, and a minimise and restore as a desktop does them. Sourced; the test sets first:
#   name     its name, the first word of its lines
#   reader   WindowText.exe
#   work     its folder, where its prefixes and pictures go
#   title    the title of the program's main window
# and, once the window is found, main (its X window) and size (WIDTHxHEIGHT);
# a program with more than one edit box sets input_id, its input box's
# control identifier.

timeout=20 # seconds, for every wait

say() { echo "$name: $*"; }
fail() {
    echo "$name: FAIL: $*" >&2
    exit 1
}

for tool in Xvfb xdotool import convert xclip python3 wine wineserver; do
    command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/setup.sh installs the tools)"
done

# shellcheck source=display.sh
. "$here/display.sh"

xvfb_pid=
app_pid=
notepad_pid=
# stop_session: the program, Wine's processes and the display go.
stop_session() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null; fi
    app_pid=
    notepad_pid=
    wineserver -k 2>/dev/null
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    xvfb_pid=
}
trap stop_session EXIT

# start_session KIND SCREEN: a Wine prefix of that kind (x11, x11-dpi144) in
# $work, of its own (a Wine prefix serves one X display at a time), and a
# free display of that size (WIDTHxHEIGHT): Xvfb picks it and writes its
# number.
start_session() {
    local prefix
    mkdir -p "$work"
    prefix=$("$root/scripts/wine-prefix.sh" "$work" "$1") || fail "cannot make the Wine prefix"
    export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    start_display "${2}x24"
    say "display $DISPLAY, prefix $WINEPREFIX"
}

deadline() { echo $(($(date +%s) + timeout)); }

# wait_window TITLE: prints the id of the visible window of that exact title.
wait_window() {
    local end id
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window \"$1\" within ${timeout}s"
}

wait_gone() {
    local end
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "window \"$1\" still open after ${timeout}s"
}

# texts TITLE: class and text of the window and of its children (line breaks as \n).
texts() { wine "$reader" "$1" 2>/dev/null | tr -d '\r'; }

# child ID: "shown|hidden LEFT TOP WIDTH HEIGHT TEXT" of the main window's
# descendant of that control identifier, placed in the main window's client
# area (line breaks as \n); nothing when there is none.
child() { wine "$reader" --child "$1" "$title" 2>/dev/null | tr -d '\r'; }
# Its text: everything after the fifth space (the text may hold spaces).
child_text() { child "$1" | sed 's/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* //'; }

# Everything after the class: the text may hold tabs itself.
input_text() {
    if [ -n "${input_id:-}" ]; then
        child_text "$input_id"
    else
        texts "$title" | sed -n 's/^Edit\t//p'
    fi
}

# wait_input TEXT: the input box holds TEXT (line breaks as \n).
wait_input() {
    local end got=
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        got=$(input_text)
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    fail "the input box holds \"$got\", not \"$1\""
}

# The class of the main window's child that has the keyboard focus: Edit is
# the input box, ListMsgsV01 the list; nothing while another program is active.
focus() { wine "$reader" --focus "$title" 2>/dev/null | tr -d '\r'; }

# wait_focus CLASS WHAT: the window of that class gets the focus.
wait_focus() {
    local end got=
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        got=$(focus)
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    fail "$2: the focus is in \"$got\", not in $1"
}

# The control identifier of the window that has the keyboard focus, 0 when
# none of the program's has it or it has none: told apart where classes are
# alike (two edit boxes).
focus_id() { wine "$reader" --focus-id "$title" 2>/dev/null | tr -d '\r'; }

# wait_focus_id ID WHAT: the window of that identifier gets the focus.
wait_focus_id() {
    local end got=
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        got=$(focus_id)
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    fail "$2: the focus is in the window of identifier \"$got\", not in $1"
}

# sizes TITLE: "CLASS<tab>WIDTHxHEIGHT" of the window and of its children.
sizes() { wine "$reader" --sizes "$1" 2>/dev/null | tr -d '\r'; }

# list_read: what a screen reader reads of the list, into $work/list.txt:
# "name" and "value" of the list, then "ID in|out TOP BOTTOM NAME" for each
# message, in view or not, TOP and BOTTOM in the list's client coordinates.
list_read() { wine "$reader" --list "$title" 2>/dev/null | tr -d '\r' >"$work/list.txt"; }
messages_count() { grep -c '^[0-9]' "$work/list.txt"; }
# The first and the last message in view, as "ID TOP NAME".
first_in_view() { awk '$2 == "in" { id = $1; top = $3; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ /, ""); print id, top, $0; exit }' "$work/list.txt"; }
last_in_view() { awk '$2 == "in" { id = $1; top = $3; line = $0 } END { sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", line); print id, top, line }' "$work/list.txt"; }
message_name() { awk -v id="$1" '$1 == id { sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ /, ""); print; exit }' "$work/list.txt"; }
list_value() { sed -n 's/^value //p' "$work/list.txt"; }

# settle_list: reads the list until two reads a moment apart agree. The
# list tells the program about its view from its message loop, after the
# key or click that moved it: what the program does then (a page of history
# inserted) comes a moment later.
settle_list() {
    local end previous
    end=$(deadline)
    sleep 0.5
    list_read
    while :; do
        previous=$(cat "$work/list.txt")
        sleep 0.5
        list_read
        [ "$previous" = "$(cat "$work/list.txt")" ] && return 0
        [ "$(date +%s)" -le "$end" ] || fail "the list keeps changing"
    done
}

geometry() { xdotool getwindowgeometry "$main" | awk '/Geometry/ { print $2 }'; }

# minimise_and_restore WHAT: the window menu's minimise (Alt+Space, N); then
# another program (Wine's Notepad, started the first time) takes the
# activation, as a desktop's window manager does when a window is
# minimised; then a double click on the minimised window's title restores
# it, activating it while it is still minimised. Back at its size.
minimise_and_restore() {
    local end notepad=
    xdotool key alt+space
    sleep 0.3
    xdotool key n
    end=$(deadline)
    while [ "$(geometry)" = "$size" ]; do
        [ "$(date +%s)" -le "$end" ] || fail "$1: the window was not minimised"
        sleep 0.1
    done
    if [ -z "$notepad_pid" ]; then
        env LC_ALL=pl_PL.UTF-8 wine notepad >"$work/notepad.log" 2>&1 &
        notepad_pid=$!
    fi
    end=$(deadline)
    while [ -z "$notepad" ]; do
        notepad=$(xdotool search --onlyvisible --classname '^notepad\.exe$' 2>/dev/null | head -n1)
        [ -n "$notepad" ] || [ "$(date +%s)" -le "$end" ] || fail "no Notepad window within ${timeout}s"
        [ -n "$notepad" ] || sleep 0.2
    done
    eval "$(xdotool getwindowgeometry --shell "$notepad")"
    xdotool mousemove --window "$notepad" $((WIDTH / 2)) $((HEIGHT / 2)) click 1
    wait_focus "" "$1, Notepad active"
    # On the title's words: the icon at its left end closes the window on a
    # double click, the buttons are at its right end.
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove --window "$main" $((WIDTH / 3)) $((HEIGHT / 2)) click --repeat 2 --delay 80 1
    end=$(deadline)
    while [ "$(geometry)" != "$size" ]; do
        [ "$(date +%s)" -le "$end" ] || fail "$1: the window was not restored"
        sleep 0.1
    done
}

# stop_notepad: Notepad goes, before the program is closed from the keyboard.
stop_notepad() {
    [ -n "$notepad_pid" ] || return 0
    kill "$notepad_pid" 2>/dev/null
    wait "$notepad_pid" 2>/dev/null
    notepad_pid=
}
