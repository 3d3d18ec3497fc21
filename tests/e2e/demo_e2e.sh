#!/usr/bin/env bash
# End-to-end test of the Parvelle demo: the real program on its own Xvfb
# display, driven with the keyboard and the mouse, checked on screenshots, on
# the clipboard, on the texts of its windows, on which of them has the
# keyboard focus and on what a screen reader reads of the list.
#   demo_e2e.sh PARVELLE_EXE WINDOWTEXT_EXE BUILD_DIR
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
exe=$1
reader=$2
work="$3/e2e"
name=demo_e2e
title=Parvelle
# shellcheck source=lib.sh
. "$here/lib.sh"
rm -f "$work"/*.png
start_session x11 1024x768

# The identifiers of the input box and of the find bar's windows, as the
# program's resources define them: two edit boxes are told apart by them.
resource_id() { awk -v name="$1" '$1 == "#define" && $2 == name { print $3 }' "$root/host/resource.h"; }
input_id=$(resource_id IDC_INPUTBOX)
find_bar=$(resource_id IDC_FINDBAR)
find_label=$(resource_id IDC_FINDLABEL)
find_box=$(resource_id IDC_FINDBOX)
find_count=$(resource_id IDC_FINDCOUNT)
[ -n "$input_id" ] && [ -n "$find_bar" ] && [ -n "$find_label" ] && [ -n "$find_box" ] && [ -n "$find_count" ] ||
    fail "no window identifiers in host/resource.h"

# --- helpers ---------------------------------------------------------------

shots=0
# snap NAME: a screenshot of the main window, its path left in $picture.
snap() {
    shots=$((shots + 1))
    picture="$work/$(printf '%02d' "$shots")-$1.png"
    import -window "$main" "$picture" 2>/dev/null || fail "no screenshot of the main window"
}

shot() { python3 "$here/shot.py" "$@"; }

# type_into_empty_box TEXT: types TEXT into the empty input box. Under load
# xdotool now and then drops a key of a letter it has to map first (the
# Polish ones); the box is then emptied and the text typed again, twice at
# most, before wait_input reports what it holds.
type_into_empty_box() {
    local attempt end got
    for attempt in 1 2 3; do
        xdotool type --delay 40 "$1"
        end=$(($(date +%s) + 3))
        while [ "$(date +%s)" -le "$end" ]; do
            got=$(input_text)
            [ "$got" = "$1" ] && return 0
            sleep 0.2
        done
        [ "$attempt" -eq 3 ] && break
        say "typed \"$got\" instead of \"$1\"; once more"
        xdotool key --delay 20 --repeat $((${#1} + 5)) BackSpace
        wait_input ""
    done
    wait_input "$1"
}

clipboard() { xclip -o -selection clipboard 2>/dev/null; }

# wait_clipboard TEXT: the program put exactly TEXT on the clipboard.
wait_clipboard() {
    local end got=
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        got=$(clipboard)
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    fail "clipboard holds \"$got\", not \"$1\""
}

# wait_clipboard_match PATTERN: the program put text matching the extended
# regular expression PATTERN on the clipboard; the text is left in $got.
wait_clipboard_match() {
    local end
    got=
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        got=$(clipboard)
        [[ $got =~ $1 ]] && return 0
        sleep 0.2
    done
    fail "clipboard holds \"$got\", which does not match $1"
}

# A click on the caption makes the main window active again, and with that
# gives the keyboard focus back to the child that had it (a dialog that
# closes can leave the window inactive).
# Never twice on one spot in a row: that would be a double click, which
# maximises the window.
caption_x=0
activate() {
    caption_x=$((caption_x == 0 ? 40 : 0))
    xdotool mousemove --window "$main" $((width / 2 + caption_x)) 8 click 1
    sleep 0.6
    [ "$(xdotool getwindowgeometry "$main" | awk '/Geometry/ { print $2 }')" = "$size" ] ||
        fail "the main window changed its size"
}

click() { xdotool mousemove --window "$main" "$1" "$2" click "${3:-1}"; }
double_click() { xdotool mousemove --window "$main" "$1" "$2" click --repeat 2 --delay 80 1; }

# Colour of the last message, just above the input box.
bottom_colour() { shot bottom "$1" "$box_top" "$left" "$right"; }

# wait_bottom_colour COLOUR NAME WHAT: a screenshot, in $picture, whose last
# message has the background COLOUR ("R G B").
wait_bottom_colour() {
    local end got=
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        snap "$2"
        got=$(bottom_colour "$picture")
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    fail "$3: the last message shown is $got, not $1"
}

# settle NAME: a screenshot, in $picture, whose bottom strip no longer changes
# (a closed menu repainted, typed keys handled).
settle() {
    local end previous
    end=$(deadline)
    snap "$1"
    while [ "$(date +%s)" -le "$end" ]; do
        previous=$picture
        sleep 0.3
        snap "$1"
        shot same "$previous" "$picture" "$left" $((box_top - 40)) "$right" "$box_top" 2>/dev/null &&
            return 0
    done
    fail "the bottom of the list keeps changing"
}

# wait_bottom_change REFERENCE NAME WHAT: waits for a screenshot whose bottom
# strip differs from REFERENCE, then takes a settled one into $picture.
wait_bottom_change() {
    local end
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        snap "$2"
        if ! shot same "$1" "$picture" "$left" $((box_top - 40)) "$right" "$box_top" 2>/dev/null; then
            sleep 0.3
            snap "$2"
            return 0
        fi
        sleep 0.2
    done
    fail "$3: the bottom of the list did not change within ${timeout}s"
}

# kopiuj X Y: the context menu at that point, and its one entry.
kopiuj() {
    local before end popup=
    before=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort)
    click "$1" "$2" 3
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ] && [ -z "$popup" ]; do
        popup=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --name '' 2>/dev/null | sort) | head -n1)
        sleep 0.1
    done
    [ -n "$popup" ] || fail "no context menu within ${timeout}s"
    eval "$(xdotool getwindowgeometry --shell "$popup")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    wait_popup_gone "$popup"
}

wait_popup_gone() {
    local end
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        xdotool search --onlyvisible --name '' 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
    fail "the context menu stayed open"
}

# wait_end WHAT: the last message is in view.
wait_end() {
    local end
    end=$(deadline)
    while :; do
        settle_list
        [ "$(last_in_view | cut -d' ' -f1)" = "$(messages_count)" ] && return 0
        [ "$(date +%s)" -le "$end" ] || fail "$1: the last message is not in view"
    done
}

# --- find helpers ----------------------------------------------------------

# matches_in WORD: for each match of WORD in the list, in order, the number
# of the message it is in, from what a screen reader reads of every message
# ($work/list.txt), folded as the search folds: case, marks and the stroke
# of "ł" left out.
matches_in() {
    python3 - "$work/list.txt" "$1" <<'PY'
import sys, unicodedata

def fold(text):
    text = text.replace("ł", "l").replace("Ł", "L")
    text = unicodedata.normalize("NFD", text)
    return "".join(c for c in text if not unicodedata.combining(c)).casefold()

word = fold(sys.argv[2])
for line in open(sys.argv[1], encoding="utf-8"):
    fields = line.rstrip("\n").split(" ", 4)
    if not fields[0].isdigit():
        continue
    for _ in range(fold(fields[4] if len(fields) > 4 else "").count(word)):
        print(fields[0])
PY
}

# message_box ID: "in|out TOP BOTTOM" of that message in $work/list.txt.
message_box() { awk -v id="$1" '$1 == id { print $2, $3, $4; exit }' "$work/list.txt"; }
list_height() { sizes "$title" | awk -F'\t' '$1 == "ListMsgsV01" { split($2, s, "x"); print s[2]; exit }'; }

# wait_count TEXT WHAT: the find bar's count reads TEXT.
wait_count() {
    local end got=
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        got=$(child_text "$find_count")
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    fail "$2: the count reads \"$got\", not \"$1\""
}

# wait_bar shown|hidden WHAT: the find bar is shown, or hidden.
wait_bar() {
    local end got=
    end=$(deadline)
    while [ "$(date +%s)" -le "$end" ]; do
        got=$(child "$find_bar" | cut -d' ' -f1)
        [ "$got" = "$1" ] && return 0
        sleep 0.2
    done
    fail "$2: the find bar is \"$got\", not $1"
}

# step_to KEY NUMBER WHAT: KEY goes to match NUMBER of $total, whose message
# then is in view; a message that stood wholly in view before leaves the
# view where it was. Counts in $scrolled the steps that had to scroll.
step_to() {
    local holder was top bottom stay
    holder=${holders[$(($2 - 1))]}
    settle_list
    read -r was top bottom < <(message_box "$holder")
    stay=$(first_in_view | cut -d' ' -f1-2)
    xdotool key "$1"
    wait_count "$2 z $total" "$3"
    settle_list
    [ "$(message_box "$holder" | cut -d' ' -f1)" = in ] ||
        fail "$3: match $2 is in message $holder, which is not in view"
    if [ "$was" = out ]; then
        scrolled=$((scrolled + 1))
    elif [ "$top" -ge 0 ] && [ "$bottom" -le "$full_height" ]; then
        [ "$(first_in_view | cut -d' ' -f1-2)" = "$stay" ] ||
            fail "$3: match $2 was in view, and the view moved"
    fi
}

# scroll_up: two pages up from the end, away from both ends of the list.
scroll_up() {
    xdotool key End
    wait_end "End"
    xdotool key Prior Prior
    settle_list
    [ "$(last_in_view | cut -d' ' -f1)" -lt "$(messages_count)" ] || fail "Page Up left the end in view"
}

# --- the run ---------------------------------------------------------------

env LC_ALL=pl_PL.UTF-8 wine "$exe" >"$work/program.log" 2>&1 &
app_pid=$!

main=$(wait_window Parvelle)
eval "$(xdotool getwindowgeometry --shell "$main")"
width=$WIDTH
size="${WIDTH}x${HEIGHT}"
say "main window $main, ${WIDTH}x${HEIGHT}"

# The first paint: the input box along the bottom, messages above it.
end=$(deadline)
while :; do
    snap start
    first=$picture
    if read -r box_top box_bottom left right < <(shot layout "$first" 2>/dev/null); then
        [ "$(shot count "$first" "$left" 0 "$right" "$box_top" 255 0 0)" -gt 0 ] && break
    fi
    [ "$(date +%s)" -le "$end" ] || fail "the window shows no input box and no messages"
    sleep 0.2
done
say "input box rows $box_top-$box_bottom, list columns $left-$((right - 1))"
[ $((box_bottom - box_top + 1)) -eq 100 ] || fail "the input box is $((box_bottom - box_top + 1)) pixels high, not 100"

# Control background (255,245,183) shows at the round corners of the thick
# frames; the error style's red frame (255,0,0) and its fill (255,195,143).
background=$(shot count "$first" "$left" 0 "$right" "$box_top" 255 245 183)
[ "$background" -ge 4 ] || fail "no control background colour (255,245,183) in the list ($background pixels)"
frame=$(shot count "$first" "$left" 0 "$right" "$box_top" 255 0 0)
[ "$frame" -ge 300 ] || fail "no red message frame in the list ($frame pixels)"
fill=$(shot count "$first" "$left" 0 "$right" "$box_top" 255 195 143)
[ "$fill" -ge 300 ] || fail "no error-style message in the list ($fill pixels)"
[ "$(bottom_colour "$first")" = "250 250 250" ] || fail "the last sample message is not in the information style"
say "ok: window, background, frames"

# The input box has the focus from the start: typed at once, with no click,
# the text lands there, and Ctrl+Enter makes it a new message at the bottom,
# in the error style (the first typed message is "zero", style 0); the box is
# emptied.
wait_focus Edit "at start"
type_into_empty_box "Zażółć gęślą jaźń"
settle before-send
before=$picture
xdotool key ctrl+Return
wait_bottom_change "$before" typed "Ctrl+Enter"
after=$picture
[ "$(bottom_colour "$after")" = "255 195 143" ] || fail "the typed message is not in the error style"
wait_input ""
say "ok: the input box has the focus at start, Ctrl+Enter sends"

# A double click in the list while the input box has the focus selects a
# word and gives the list the focus, so Ctrl+C copies the selection.
read -r x0 x1 y < <(shot lastline "$after" "$box_top" "$left" "$right" 140 0 0) ||
    fail "no text in the typed message"
double_click $((x1 - 4)) "$y"
wait_focus ListMsgsV01 "a double click in the list"
xdotool key ctrl+c
wait_clipboard "jaźń"
say "ok: a press in the list takes the focus, Ctrl+C copies"

# Tab and Shift+Tab move the focus between the list and the input box, both
# ways from either; a Tab types nothing into the box, Ctrl+Tab a tab. The
# scrolling keys reach the list while it has the focus: Page Up moves the
# bottom of the list, Home shows its top, where alone the style of the
# first message (255,255,229) is.
xdotool key shift+Tab
wait_focus Edit "Shift+Tab from the list"
xdotool type --delay 40 "łódź"
wait_input "łódź"
xdotool key Tab
wait_focus ListMsgsV01 "Tab from the input box"
settle before-page-up
xdotool key Prior
wait_bottom_change "$picture" page-up "Page Up in the list"
[ "$(shot count "$picture" "$left" 0 "$right" "$box_top" 255 255 229)" -eq 0 ] ||
    fail "Page Up from the end shows the first message already"
xdotool key Home
end=$(deadline)
while :; do
    snap home
    [ "$(shot count "$picture" "$left" 0 "$right" "$box_top" 255 255 229)" -ge 300 ] && break
    [ "$(date +%s)" -le "$end" ] || fail "Home in the list does not show the first message"
    sleep 0.2
done
xdotool key Tab
wait_focus Edit "Tab from the list"
xdotool type --delay 40 " i Kraków"
xdotool key ctrl+Tab
xdotool type --delay 40 "x"
wait_input $'łódź i Kraków\tx'
xdotool key shift+Tab
wait_focus ListMsgsV01 "Shift+Tab from the input box"
xdotool key End
wait_bottom_colour "255 195 143" end "End in the list"
xdotool key Tab
wait_focus Edit "Tab back to the input box"
xdotool key --delay 20 --repeat 20 BackSpace
wait_input ""
say "ok: Tab and Shift+Tab, scrolling keys in the list, Ctrl+Tab types a tab"

# About box from both accelerators; Esc and Enter close it.
xdotool key alt+question
wait_window About >/dev/null
texts About | grep -q $'^Button\tOK$' || fail "the About box has no OK button"
xdotool key Escape
wait_gone About
activate
wait_focus Edit "the About box closed"
xdotool key alt+slash
wait_window About >/dev/null
xdotool key Return
wait_gone About
activate
wait_focus Edit "the About box closed again"
say "ok: About box (Alt+?, Alt+/, Esc, Enter), from the input box and back to it"

# The menu's "Dodaj wiadomość" adds "To jest wiadomość", first in the error style.
settle before-menu
before=$picture
xdotool key alt+d
wait_bottom_change "$before" menu-message "Dodaj wiadomość"
after=$picture
[ "$(bottom_colour "$after")" = "255 195 143" ] || fail "the menu's message is not in the error style"
say "ok: menu Dodaj wiadomość"

# A double click selects a word; the context menu's Kopiuj copies it.
read -r x0 x1 y < <(shot lastline "$after" "$box_top" "$left" "$right" 140 0 0) ||
    fail "no text in the menu's message"
double_click $((x1 - 4)) "$y"
sleep 0.3
kopiuj $((x1 - 4)) "$y"
wait_clipboard "wiadomość"
say "ok: double click and context menu Kopiuj"

# The Edit menu turns on selection by characters and copies as the log
# reads: a triple click takes the whole message, its time and title first;
# a drag from inside the last word past its end takes its last letters only.
xdotool key alt+e z
sleep 0.5
xdotool key alt+e k
sleep 0.5
xdotool mousemove --window "$main" $((x1 - 4)) "$y" click --repeat 3 --delay 80 1
sleep 0.3
kopiuj $((x1 - 4)) "$y"
wait_clipboard_match '^\[[0-9][0-9]:[0-9][0-9]\] I co z tym\?: To jest wiadomość$'
stamp=${got%% *}
xdotool mousemove --window "$main" $((x1 - 12)) "$y" mousedown 1
sleep 0.2
xdotool mousemove --window "$main" $((x1 + 8)) "$y"
sleep 0.2
xdotool mouseup 1
sleep 0.3
kopiuj $((x1 - 4)) "$y"
wait_clipboard_match "^\\$stamp I co z tym\\?: [^ ]+\$"
letters=${got#"$stamp I co z tym?: "}
case "wiadomość" in
    *"$letters") [ "$letters" != "wiadomość" ] || fail "the drag took the whole word, not its last letters" ;;
    *) fail "the drag took \"$letters\", not the last letters of \"wiadomość\"" ;;
esac
# Back to words and the markup, as the rest of the test expects.
xdotool key alt+e z
sleep 0.5
xdotool key alt+e k
sleep 0.5
say "ok: selection by characters and a copy as the log reads (\"$letters\")"

# The link of sample 12: from the top, line by line until its word shows.
activate
snap before-home
xdotool key Home
wait_bottom_change "$picture" home "Home"
found=
for step in $(seq 80); do
    snap scroll
    if where=$(shot link "$picture" "$box_top" "$left" "$right" 2>/dev/null); then
        # Found on a settled screen: the same place a moment later.
        sleep 0.3
        snap scroll
        if [ "$(shot link "$picture" "$box_top" "$left" "$right" 2>/dev/null)" = "$where" ]; then
            found=$where
            break
        fi
    fi
    xdotool key Down
    sleep 0.15
done
[ -n "$found" ] || fail "the link word \"szczegóły\" did not show while scrolling down"
read -r lx ly <<<"$found"
say "link word at $lx,$ly after $step steps"
click "$lx" "$ly"
wait_window link >/dev/null
texts link | grep -q $'\terr43434$' || fail "the link box does not say err43434: $(texts link | tr '\n' '|')"
xdotool key Return
wait_gone link
activate
wait_focus ListMsgsV01 "the link box closed"
say "ok: link box \"link\" with err43434"
# Back at the end, where nothing moves in the bottom strip.
xdotool key End

# Ctrl+Enter in the empty box, and in a box of spaces and a line break,
# sends nothing and leaves the box as it is (and types no line feed): the
# next message sent is still the second one, "jeden", in the information
# style (below).
click $((left + 40)) $((box_top + 30))
xdotool key ctrl+Return
xdotool type --delay 40 "  "
xdotool key Return
xdotool type --delay 40 " "
xdotool key ctrl+Return
xdotool type --delay 40 "x"
wait_input '  \n x'
xdotool key --delay 20 --repeat 8 BackSpace
wait_input ""
say "ok: Ctrl+Enter sends no white space alone"

# Plain Enter is a line break in the box and sends nothing; Ctrl+Enter then
# sends both lines as "jeden", in the information style.
xdotool type --delay 40 "pierwsza"
wait_input 'pierwsza'
settle before-enter
before=$picture
xdotool key Return
xdotool type --delay 40 "druga"
# Once the box holds both lines the Enter between them has been handled.
wait_input 'pierwsza\ndruga'
snap after-enter
shot same "$before" "$picture" "$left" $((box_top - 40)) "$right" "$box_top" ||
    fail "plain Enter changed the list"
xdotool key ctrl+Return
wait_bottom_change "$before" second "second Ctrl+Enter"
after=$picture
[ "$(bottom_colour "$after")" = "250 250 250" ] || fail "the second typed message is not in the information style"
wait_input ""
say "ok: plain Enter adds no message"

# A text longer than 254 characters reaches the list whole: dragged over from
# its title to its end and copied, the message gives the title, the time and
# every typed character.
long=$(for i in $(seq 40); do printf 'wyraz%02d ' "$i"; done)
long=${long% }
click $((left + 40)) $((box_top + 30))
xdotool type --delay 10 "$long"
wait_input "$long"
settle before-long
before=$picture
xdotool key ctrl+Return
wait_bottom_change "$before" long "Ctrl+Enter of a long text"
wait_input ""
after=$picture
top=$(shot separator "$after" "$box_top" "$left" "$right") || fail "no top edge of the long message"
xdotool mousemove --window "$main" $((left + 8)) $((top + 6)) mousedown 1
for point in "$((left + 60)) $((top + 30))" "$((right - 60)) $((box_top - 30))" "$((right - 8)) $((box_top - 2))"; do
    # shellcheck disable=SC2086
    xdotool mousemove --window "$main" $point
    sleep 0.1
done
xdotool mouseup 1
sleep 0.3
kopiuj $((right - 60)) $((box_top - 30))
end=$(deadline)
while :; do
    copied=$(clipboard | tr -d '\r')
    [ "$(printf '%s\n' "$copied" | sed -n 2p)" = "$long" ] &&
        printf '%s\n' "$copied" | head -n1 | grep -Eq '^dwa \[[0-9]{2}:[0-9]{2}\]$' && break
    [ "$(date +%s)" -le "$end" ] || fail "the long message copied as \"$copied\""
    sleep 0.2
done
say "ok: a ${#long}-character text is sent whole (dragged selection, Kopiuj)"

# --- the live log ----------------------------------------------------------

[ "$(focus)" = ListMsgsV01 ] || xdotool key Tab
wait_focus ListMsgsV01 "Tab to the list"

# Home reaches the top of the list, and the demo puts an older page of its
# archive above it (a day of talk, its heading first): the message that was
# first stays at the top of the view, where Home put it. Five pages, then
# nothing more; the messages before this already loaded some.
xdotool key End
wait_end "End"
grown_by=
tops=()
loaded=0
for round in $(seq 7); do
    settle_list
    before=$(messages_count)
    head=$(message_name 1)
    xdotool key Home
    settle_list
    after=$(messages_count)
    read -r first_id first_top first_name < <(first_in_view)
    grown=$((after - before))
    [ "$first_name" = "$head" ] && [ "$first_id" -eq $((1 + grown)) ] ||
        fail "Home, $grown messages inserted: the view's top shows message $first_id \"$first_name\", not \"$head\""
    tops+=("$first_top")
    [ "$grown" -eq 0 ] && break
    [ -z "$grown_by" ] || [ "$grown" -eq "$grown_by" ] || fail "a page of $grown messages after one of $grown_by"
    grown_by=$grown
    loaded=$((loaded + 1))
done
[ "$grown" -eq 0 ] || fail "Home still inserts messages after $loaded pages"
[ "$loaded" -ge 1 ] || fail "Home inserted no older history"
# Where Home puts the first message with nothing inserted (the last round)
# is where it stayed in every round with a page inserted above it.
for first_top in "${tops[@]}"; do
    [ "$first_top" = "${tops[-1]}" ] || fail "the message at the top of the view stands at rows ${tops[*]}"
done
headings=$(grep -c '^[0-9]* [a-z]* [-0-9]* [-0-9]* Archiwum, ' "$work/list.txt")
[ "$headings" -eq 5 ] || fail "$headings days of history, not 5"
# The program dated its archive when it started, a few minutes ago: maybe
# the day before, just after midnight.
oldest=$(date -d '5 days ago' +%d.%m.%Y)
oldest_at_start=$(date -d '5 days ago 15 minutes ago' +%d.%m.%Y)
message_name 1 | grep -Eq "^Archiwum, .*, Rozmowa z dnia ($oldest|$oldest_at_start)\$" ||
    fail "the first message is \"$(message_name 1)\", not the day of $oldest"
say "ok: older history comes in at the top ($loaded pages here, 5 in all), the view stays"

# A message that comes in while the reader is up the list (the menu's
# "Dodaj wiadomość", as if someone wrote) leaves the view where it is; a
# badge over the bottom says so, and a click on it shows the message.
scroll_up
before=$(messages_count)
stay=$(first_in_view | cut -d' ' -f1-2)
snap before-incoming
shot badge "$picture" "$box_top" "$left" "$right" >/dev/null 2>&1 && fail "a badge before any message came in"
xdotool key alt+d
end=$(deadline)
while :; do
    settle_list
    [ "$(messages_count)" -gt "$before" ] && break
    [ "$(date +%s)" -le "$end" ] || fail "Dodaj wiadomość added nothing"
done
[ "$(messages_count)" -eq $((before + 1)) ] || fail "Dodaj wiadomość added $(($(messages_count) - before)) messages"
[ "$(first_in_view | cut -d' ' -f1-2)" = "$stay" ] ||
    fail "a message that came in moved the view: \"$(first_in_view)\", not \"$stay\""
[ "$(list_value)" = "Nowe wiadomości: 1" ] || fail "the list's value is \"$(list_value)\" with one new message"
end=$(deadline)
until badge=$(shot badge "$picture" "$box_top" "$left" "$right" 2>/dev/null); do
    [ "$(date +%s)" -le "$end" ] || fail "no badge over the bottom of the list"
    sleep 0.2
    snap incoming
done
read -r bx0 by0 bx1 by1 <<<"$badge"
click $(((bx0 + bx1) / 2)) $(((by0 + by1) / 2))
wait_end "a click on the badge"
[ "$(last_in_view | cut -d' ' -f3-)" = "$(message_name "$(messages_count)")" ] || fail "the new message is not in view"
[ -z "$(list_value)" ] || fail "the list's value is \"$(list_value)\" at the end"
snap badge-clicked
shot badge "$picture" "$box_top" "$left" "$right" >/dev/null 2>&1 && fail "the badge stays at the end"
say "ok: a message from others keeps the view, the badge shows it and a click on it jumps there"

# The user's own message always shows: sent while he reads further up, the
# list goes to the end (the fourth typed message, "trzy", in Zosia's style).
scroll_up
before=$(messages_count)
xdotool key shift+Tab
wait_focus Edit "Shift+Tab from the list"
type_into_empty_box "widać koniec"
xdotool key ctrl+Return
wait_input ""
wait_end "the user's own message"
[ "$(messages_count)" -eq $((before + 1)) ] || fail "sending added $(($(messages_count) - before)) messages"
last_in_view | cut -d' ' -f3- | grep -q '^trzy, .*, widać koniec$' || fail "the last message in view is \"$(last_in_view)\""
[ -z "$(list_value)" ] || fail "the list's value is \"$(list_value)\" after sending"
wait_bottom_colour "255 255 229" own "the user's own message"
say "ok: the user's own message shows the end of the list"

# A drag selection held above the list scrolls it up.
settle_list
from=$(first_in_view | cut -d' ' -f1)
xdotool mousemove --window "$main" $((left + 40)) $((box_top / 2)) mousedown 1
xdotool mousemove --window "$main" $((left + 40)) $((box_top / 2 - 10))
sleep 0.1
xdotool mousemove --window "$main" $((left + 40)) 2
sleep 2
xdotool mouseup 1
settle_list
[ "$(first_in_view | cut -d' ' -f1)" -lt "$from" ] || fail "a drag held above the list did not scroll it"
xdotool key End
wait_end "End after the drag"
say "ok: a drag held above the list scrolls it"

# Minimised and restored, the window gives the keyboard focus back to the
# child that had it: typed text goes on landing in the input box. While the
# demo is minimised another program (Wine's Notepad) takes the activation,
# as a desktop's window manager does; a double click on the minimised
# window's title then restores it, activating it while it is still minimised.
activate
click $((left + 40)) $((box_top + 30))
xdotool type --delay 40 "a1"
wait_input "a1"
minimise_and_restore "from the input box"
wait_focus Edit "restored, from the input box"
xdotool type --delay 40 "b2"
wait_input "a1b2"
xdotool key Tab
wait_focus ListMsgsV01 "Tab from the input box"
minimise_and_restore "from the list"
wait_focus ListMsgsV01 "restored, from the list"
xdotool key Tab
wait_focus Edit "Tab back to the input box"
xdotool key --delay 20 --repeat 4 BackSpace
wait_input ""
stop_notepad
say "ok: minimised and restored, the focus is back in the input box or the list"

# --- find --------------------------------------------------------------------

# Ctrl+F opens the find bar above the input box, the list giving up its
# height; typing searches as the user types and the count says which match
# of how many shows. The word is counted in what the list reads: each day of
# the archive opens with "Rozmowa", and "rozmówca" is found without its mark.
word=rozmow
xdotool key Tab
wait_focus ListMsgsV01 "Tab to the list"
xdotool key Home
settle_list
mapfile -t holders < <(matches_in "$word")
total=${#holders[@]}
[ "$total" -ge 3 ] || fail "\"$word\" is in the list $total times; the steps below need 3"
[ "$(message_box "${holders[0]}" | cut -d' ' -f1)" = in ] || fail "the first \"$word\" is not in view at the top"
read -r _ _ _ input_w0 input_h0 _ < <(child "$input_id")
full_height=$(list_height)
[ "$(child "$find_bar" | cut -d' ' -f1)" != shown ] || fail "the find bar shows before Ctrl+F"
xdotool key ctrl+f
wait_focus_id "$find_box" "Ctrl+F in the list"
wait_bar shown "Ctrl+F"
[ "$(child_text "$find_label")" = "Szukaj:" ] || fail "the find bar's label reads \"$(child_text "$find_label")\""
read -r _ bar_left bar_top bar_width bar_height _ < <(child "$find_bar")
read -r _ input_left input_top input_width input_height _ < <(child "$input_id")
read -r _ box_left box_top_in box_w box_h _ < <(child "$find_box")
[ "$input_height" -eq "$input_h0" ] && [ "$input_width" -eq "$input_w0" ] ||
    fail "the input box is ${input_width}x$input_height with the find bar open, not ${input_w0}x$input_h0"
[ "$bar_left" -eq 0 ] && [ "$bar_width" -eq "$input_width" ] && [ $((bar_top + bar_height)) -eq "$input_top" ] ||
    fail "the find bar stands at $bar_left,$bar_top ${bar_width}x$bar_height, not right above the input box"
[ "$(list_height)" -eq $((full_height - bar_height)) ] && [ "$bar_top" -eq $((full_height - bar_height)) ] ||
    fail "the list is $(list_height) high with a bar of $bar_height, not $((full_height - bar_height))"
[ "$box_top_in" -gt "$bar_top" ] && [ $((box_top_in + box_h)) -lt $((bar_top + bar_height)) ] && [ "$box_w" -gt 0 ] ||
    fail "the find box at $box_left,$box_top_in ${box_w}x$box_h is not inside its bar"
read -r _ _ _ label_width _ _ < <(child "$find_label")
full_height=$(list_height)
xdotool type --delay 60 "$word"
wait_count "1 z $total" "typing \"$word\""
snap find
[ "$(input_text)" = "" ] || fail "the word was typed into the input box too"
[ "$(child_text "$find_box")" = "$word" ] || fail "the find box holds \"$(child_text "$find_box")\""
say "ok: Ctrl+F opens the find bar above the input box, typing finds \"$word\" $total times"

# F3 and Enter go to the next match, scrolling to it when it is out of
# view, and after the last back to the first; Shift+F3 and Shift+Enter go
# back, from the first to the last.
scrolled=0
for number in $(seq 2 "$total"); do
    if [ $((number % 2)) -eq 0 ]; then key=F3; else key=Return; fi
    step_to "$key" "$number" "$key to match $number"
done
step_to F3 1 "F3 after the last match"
[ "$scrolled" -ge 2 ] || fail "only $scrolled steps had to scroll to their match"
step_to shift+F3 "$total" "Shift+F3 from the first match"
step_to shift+Return $((total - 1)) "Shift+Enter"
step_to Return "$total" "Enter"
wait_focus_id "$find_box" "stepping through the matches"
say "ok: F3, Enter, Shift+F3 and Shift+Enter step through the matches, wrapping, scrolling $scrolled times"

# Tab goes from the input box to the list, to the find box and round again,
# Shift+Tab back; F3 works from the list and from the input box too.
xdotool key shift+Tab
wait_focus ListMsgsV01 "Shift+Tab from the find box"
step_to F3 1 "F3 in the list"
step_to shift+F3 "$total" "Shift+F3 in the list"
xdotool key Tab
wait_focus_id "$find_box" "Tab from the list"
xdotool key Tab
wait_focus_id "$input_id" "Tab from the find box"
step_to F3 1 "F3 in the input box"
xdotool key shift+Tab
wait_focus_id "$find_box" "Shift+Tab from the input box"
xdotool key Tab
wait_focus_id "$input_id" "Tab from the find box again"
[ "$(input_text)" = "" ] || fail "the keys of the find bar typed \"$(input_text)\" into the input box"
say "ok: Tab and Shift+Tab take in the find box, F3 works from the list and the input box"

# Ctrl+F again takes the focus to the find box with its text selected: what
# is typed replaces it. A word that is nowhere shows "0 z 0"; Esc closes the
# bar, gives the focus back to the input box, where it was, and the list
# takes its height back.
xdotool key ctrl+f
wait_focus_id "$find_box" "Ctrl+F in the input box"
xdotool type --delay 60 "qzxq"
wait_count "0 z 0" "a word that is nowhere"
[ "$(child_text "$find_box")" = "qzxq" ] || fail "Ctrl+F did not select the word: the box holds \"$(child_text "$find_box")\""
xdotool key F3
sleep 0.5
wait_count "0 z 0" "F3 with no match"
xdotool key Escape
wait_bar hidden "Esc"
wait_focus_id "$input_id" "Esc, opened from the input box"
[ "$(list_height)" -eq $((full_height + bar_height)) ] ||
    fail "the list is $(list_height) high after Esc, not $((full_height + bar_height))"
[ "$(input_text)" = "" ] || fail "Esc typed \"$(input_text)\" into the input box"
# Opened from the list, the bar searches again for what it holds, and Esc
# gives the focus back to the list.
xdotool key Tab
wait_focus ListMsgsV01 "Tab to the list"
xdotool key ctrl+f
wait_focus_id "$find_box" "Ctrl+F in the list again"
wait_count "0 z 0" "the bar opened again"
xdotool type --delay 60 "$word"
end=$(deadline)
until [[ $(child_text "$find_count") =~ ^[1-9][0-9]*\ z\ $total$ ]]; do
    [ "$(date +%s)" -le "$end" ] || fail "\"$word\" typed again: the count reads \"$(child_text "$find_count")\""
    sleep 0.2
done
xdotool key Escape
wait_bar hidden "Esc again"
wait_focus ListMsgsV01 "Esc, opened from the list"
xdotool key Tab
wait_focus_id "$input_id" "Tab from the list"
say "ok: Ctrl+F selects the word, no match shows 0 z 0, Esc closes the bar and gives the focus back"

# Plik, Koniec ends the program with exit code 0.
xdotool key alt+p
sleep 0.3
xdotool key k
end=$(deadline)
while kill -0 "$app_pid" 2>/dev/null; do
    [ "$(date +%s)" -le "$end" ] || fail "the program still runs ${timeout}s after Plik, Koniec"
    sleep 0.1
done
wait "$app_pid"
code=$?
app_pid=
[ "$code" -eq 0 ] || fail "exit code $code after Plik, Koniec"
say "ok: Plik, Koniec, exit code 0"

# --- the find bar at 144 DPI -----------------------------------------------

# At 150 % the bar grows with its font and its measured label, against what
# it measured at 96 DPI above, and keeps its place above the input box.
# Older days that come in while a search stands are searched too: the
# count grows when Home brings them.
stop_session
start_session x11-dpi144 1536x1152
env LC_ALL=pl_PL.UTF-8 wine "$exe" >"$work/program-144.log" 2>&1 &
app_pid=$!
main=$(wait_window Parvelle)
wait_focus_id "$input_id" "at start, at 144 DPI"
full_height=$(list_height)
xdotool key ctrl+f
wait_focus_id "$find_box" "Ctrl+F at 144 DPI"
wait_bar shown "Ctrl+F at 144 DPI"
read -r _ _ bar_top144 bar_width144 bar_height144 _ < <(child "$find_bar")
read -r _ _ input_top144 input_width144 _ _ < <(child "$input_id")
read -r _ _ _ label_width144 _ _ < <(child "$find_label")
say "at 144 DPI: bar $bar_height144 high (at 96: $bar_height), label $label_width144 wide (at 96: $label_width)"
[ $((bar_top144 + bar_height144)) -eq "$input_top144" ] && [ "$bar_width144" -eq "$input_width144" ] &&
    [ "$(list_height)" -eq $((full_height - bar_height144)) ] ||
    fail "at 144 DPI the bar stands at row $bar_top144, $bar_height144 high, the list $(list_height) of $full_height"
# A font 150 % as high, measured, and margins 150 % as wide: at least
# 4/3 and at most 5/3 of the sizes at 96 DPI.
for pair in "$bar_height $bar_height144 height" "$label_width $label_width144 label"; do
    read -r at96 at144 what <<<"$pair"
    [ $((at144 * 3)) -ge $((at96 * 4)) ] && [ $((at144 * 3)) -le $((at96 * 5)) ] ||
        fail "at 144 DPI the bar's $what is $at144, at 96 $at96"
done
xdotool type --delay 60 "$word"
wait_count "0 z 0" "\"$word\" before the archive came in"
xdotool key shift+Tab
wait_focus ListMsgsV01 "Shift+Tab from the find box at 144 DPI"
xdotool key Home
end=$(deadline)
until [[ $(child_text "$find_count") =~ ^0\ z\ [1-9][0-9]*$ ]]; do
    [ "$(date +%s)" -le "$end" ] || fail "Home brought older days, and the count reads \"$(child_text "$find_count")\""
    sleep 0.2
done
xdotool key F3
end=$(deadline)
until [[ $(child_text "$find_count") =~ ^[1-9][0-9]*\ z\ [1-9][0-9]*$ ]]; do
    [ "$(date +%s)" -le "$end" ] || fail "F3 after older days came in: the count reads \"$(child_text "$find_count")\""
    sleep 0.2
done
xdotool key Tab
wait_focus_id "$find_box" "Tab to the find box at 144 DPI"
xdotool key Escape
wait_bar hidden "Esc at 144 DPI"
wait_focus ListMsgsV01 "Esc at 144 DPI"
[ "$(list_height)" -eq "$full_height" ] || fail "at 144 DPI the list is $(list_height) high after Esc, not $full_height"
xdotool key alt+p
sleep 0.3
xdotool key k
end=$(deadline)
while kill -0 "$app_pid" 2>/dev/null; do
    [ "$(date +%s)" -le "$end" ] || fail "the program still runs ${timeout}s after Plik, Koniec at 144 DPI"
    sleep 0.1
done
wait "$app_pid"
code=$?
app_pid=
[ "$code" -eq 0 ] || fail "exit code $code after Plik, Koniec at 144 DPI"
say "ok: at 144 DPI the find bar grows with its font, and the count with older days that come in"
say "PASS"
