#!/usr/bin/env bash
# The real program as a native Wayland client on weston, nested in Xvfb through weston's x11
# backend, which gives it a seat (keyboard, pointer, clipboard), drawing with pixman so that
# its screenshots can be read (weston --debug lets weston-screenshooter take them, and
# weston-debug tells where the window lies). At scale 1: the window opens at its size and
# draws row 0's entry; typing and a double-click in the entry look words up; a later start
# hands a word over and ends, one process remaining; --clipboard after wl-copy; --selection
# after wl-copy --primary, or the message of a desktop without a primary selection; the pane's
# Copy menu puts a dragged selection on the clipboard; "?" opens the About box, drawn, which a
# click on the main window leaves above it, and which the close box and the minimise button of
# its title bar close, leaving the main window usable; the
# pointer resting over the pane takes the keyboard focus from the list; SIGTERM ends it with 0
# and the history saved. At scale 2 the pane is drawn at full resolution. On mutter, headless,
# the activation token of a later start reaches the compositor.
# Which entry the pane shows is told by its lines of text: ANT 2, CAT 3, DOG 4.
#     wayland_test.sh VOMBRA VOMBRA-SEND SHOTPROBE [FOLDER-FOR-THE-SCREENSHOTS]
set -euo pipefail
binary=$1
sender=$2
probe=$3
keep=${4:-}
source "$(dirname "$0")/../support/testlib.sh"

work=$(mktemp -d)
pids=()
# Newest first: the window, then weston, then the X server.
stop_all() {
    local index
    for ((index = ${#pids[@]} - 1; index >= 0; index--)); do
        kill "${pids[index]}" 2>/dev/null || true
        wait "${pids[index]}" 2>/dev/null || true
    done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

show_logs() {
    for log in "$work"/*.log; do
        [ -f "$log" ] && { echo "--- $log"; cat "$log"; }
    done
}
give_up() {
    fail "$*"
    show_logs
    finish "wayland test"
}

mkdir -m 700 "$work/runtime" "$work/home" "$work/folder"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" QT_QPA_PLATFORM=wayland
unset DISPLAY WAYLAND_DISPLAY XDG_ACTIVATION_TOKEN DESKTOP_STARTUP_ID
folder="$work/folder"
mkdir "$folder/Synonyms" "$folder/CFiles"
printf 'ANT\r\nCAT\r\nDOG\r\n' >"$folder/Synonyms/Synonyms.ogl"
printf '%s\r\n' 'ANT<div>ant</div>' 'CAT<div>feline</div><div>kitty</div>' \
    'DOG<div>cat hound</div><div>puppy</div><div>pooch</div>' >"$folder/Synonyms/Synonyms.uvs"
printf 'OLD\r\n' >"$folder/CFiles/history.trv"
cd "$folder"

# The X server picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 2100x1700x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_until test -s "$work/display" || give_up "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# No on-screen keyboard over the window (the input method is a program that ends at once), no
# panel in the screenshots, and no fading out of a closed window: weston gives the keyboard back
# to the window only once the fade has ended, about a second after each wl-paste (whose window
# takes the keyboard to be offered the clipboard) or the About box closes, and keys typed
# until then are lost.
cat >"$work/weston.ini" <<'CONFIG'
[shell]
panel-position=none
locking=false
close-animation=none
[input-method]
path=/bin/true
CONFIG

# Starts weston at the scale; its window in the X server is at 0,0, so the X server's
# coordinates are the screenshot's.
start_weston() {
    export WAYLAND_DISPLAY="vombra-$1"
    weston --backend=x11-backend.so --use-pixman --debug --socket="$WAYLAND_DISPLAY" \
        --width=1024 --height=768 --scale="$1" --idle-time=0 --config="$work/weston.ini" \
        >"$work/weston-$1.log" 2>&1 &
    pids+=($!)
    wait_until weston_answers || give_up "weston at scale $1 did not start"
}
weston_answers() {
    timeout 10 weston-debug scene-graph 2>/dev/null | grep -q "^Output"
}

# Where the compositor shows a surface, "left top right bottom" in its coordinates: of the first
# view whose line holds the text, the field "position" (the whole surface) or "opaque".
view_place() {
    timeout 10 weston-debug scene-graph 2>/dev/null |
        awk -v view="$1" -v field="$2:" 'index($0, view) { found = 1 }
            found && index($0, field) { gsub(/[^0-9]+/, " "); print; exit }'
}
# weston draws no title bars: Qt draws them inside the window's surface, and the window's
# content is the surface's opaque part.
main_window="top-level window 'Vombra: Dictionary of Synonyms'"
window_content() {
    view_place "$main_window" opaque
}
window_shown() {
    content=$(window_content)
    [ -n "$content" ]
}

# Takes a screenshot into a folder of its own and prints its path.
screenshot() {
    local folder
    folder=$(mktemp -d "$work/shot.XXXXXX")
    (cd "$folder" && timeout 10 weston-screenshooter) >/dev/null 2>&1 || return 1
    ls "$folder"/*.png
}

# Where the form's layout puts the entry pane, inside its frame, in the window's content at
# scale 1 (mainform.ui: 772 x 496).
pane_rectangle() {
    local scale=$1 left top
    read -r left top _ <<<"$content"
    echo $(((left + 252) * scale)) $(((top + 24) * scale)) $((508 * scale)) $((446 * scale))
}
pane_lines() {
    local picture
    picture=$(screenshot) || return 1
    # shellcheck disable=SC2046
    "$probe" lines "$picture" $(pane_rectangle 1)
    rm -r "${picture%/*}"
}
pane_shows() {
    [ "$(pane_lines | wc -l)" -eq "$1" ]
}
# The window's content point at the offset, in the X server's coordinates (scale 1).
point() {
    local left top
    read -r left top _ <<<"$content"
    echo $((left + $1)) $((top + $2))
}
# The pointer rests over the list of headwords, out of the pane's screenshots.
rest_pointer() {
    # shellcheck disable=SC2046
    xdotool mousemove $(point 100 300)
}
windows_running() {
    pgrep -c -f "^$binary( |$)" || true
}
clipboard() {
    wl-paste --no-newline 2>/dev/null
}
clipboard_holds() {
    [ "$(clipboard)" = "$1" ]
}
# Clicks the headword of the row (0 ANT, 1 CAT, 2 DOG) in the list, which takes the focus.
click_row() {
    # shellcheck disable=SC2046
    xdotool mousemove $(point 60 $((58 + 19 * $1))) click 1
    rest_pointer
}

echo "1. scale 1: drawing, typing, a double-click, hand-overs, Copy, the About box, focus, the end"
start_weston 1
"$sender" "$binary" --activate >"$work/window.log" 2>&1 &
window=$!
pids+=("$window")
wait_until window_shown || give_up "no window on weston"
read -r left top right bottom <<<"$content"
[ $((right - left))x$((bottom - top)) = 772x496 ] ||
    fail "the window opened at $((right - left))x$((bottom - top)), not at its size 772x496"
rest_pointer
wait_until pane_shows 2 || give_up "row 0's entry is not drawn: $(pane_lines | wc -l) lines"
[ -z "$keep" ] || cp "$(screenshot)" "$keep/weston-scale-1.png"

# Typing into the search box selects DOG.
# shellcheck disable=SC2046
xdotool mousemove $(point 60 26) click 1
xdotool type --delay 80 do
rest_pointer
wait_until pane_shows 4 || fail "typing did not look DOG up: $(pane_lines | wc -l) lines"

# A double-click on "cat", the first word of the entry's second line, looks it up.
read -r line_top line_bottom line_left _ <<<"$(pane_lines | sed -n 2p)"
xdotool mousemove $((line_left + 4)) $(((line_top + line_bottom) / 2)) click --repeat 2 --delay 60 1
rest_pointer
wait_until pane_shows 3 || fail "the double-click did not look CAT up: $(pane_lines | wc -l) lines"

"$sender" "$binary" --lookup ant || fail "the hand-over ended with $?"
wait_until pane_shows 2 || fail "the hand-over did not look ANT up"
[ "$(windows_running)" -eq 1 ] || fail "$(windows_running) processes after the hand-over"

wl-copy --foreground dog >/dev/null 2>&1 &
copy=$!
wait_until clipboard_holds dog || fail "wl-copy did not take dog"
"$binary" --clipboard || fail "--clipboard ended with $?"
wait_until pane_shows 4 || fail "--clipboard did not look DOG up"
kill "$copy" && wait "$copy" || true

expected_history='ANT\r\nCAT\r\nDOG\r\nOLD\r\n'
if timeout 10 weston-info 2>/dev/null | grep -q "zwp_primary_selection_device_manager_v1"; then
    wl-copy --primary --foreground cat >/dev/null 2>&1 &
    copy=$!
    "$binary" --selection || fail "--selection ended with $?"
    wait_until pane_shows 3 || fail "--selection did not look CAT up"
    kill "$copy" && wait "$copy" || true
    expected_history='DOG\r\nANT\r\nCAT\r\nOLD\r\n'
else
    status=0
    message=$("$binary" --selection 2>&1) || status=$?
    [ "$status" -eq 1 ] || fail "--selection without a primary selection ended with $status"
    [ "$message" = "Vombra: Nothing to look up: this Wayland desktop has no primary selection; copy the text and use --clipboard." ] ||
        fail "--selection without a primary selection said: $message"
fi
[ "$(windows_running)" -eq 1 ] || fail "$(windows_running) processes after the hand-overs"

# Copy: a drag across "feline", the second line of CAT's entry, selects it, and the pane's menu
# copies it. Not a double-click: that looks the word up, which records CAT in the history, and
# a word that a headword begins with ("cat" in DOG's entry) shows that entry, with no selection.
click_row 1
wait_until pane_shows 3 || fail "a click on CAT in the list did not show its entry: $(pane_lines | wc -l) lines"
read -r line_top line_bottom line_left line_right <<<"$(pane_lines | sed -n 2p)"
line_middle=$(((line_top + line_bottom) / 2))
xdotool mousemove $((line_left - 2)) "$line_middle" mousedown 1 \
    mousemove $(((line_left + line_right) / 2)) "$line_middle" \
    mousemove $((line_right + 2)) "$line_middle" mouseup 1 click 3
menu_shown() {
    menu=$(view_place "role xdg_popup" position)
    [ -n "$menu" ]
}
wait_until menu_shown || give_up "a right click on the selected text opened no menu"
# The menu has one item, Copy, and opens under the pointer.
read -r menu_left menu_top menu_right menu_bottom <<<"$menu"
xdotool mousemove $(((menu_left + menu_right) / 2)) $(((menu_top + menu_bottom) / 2)) click 1
rest_pointer
wait_until clipboard_holds feline ||
    fail "Copy left \"$(clipboard)\" on the clipboard, not the selected \"feline\""

# The About box: "?" opens it at its size and draws it, and it stays above the main window that
# it blocks; the close box of the title bar that Qt draws for it closes it (the box has no
# keyboard command: Escape and Enter do nothing), and the main window goes on. So it does after
# the title bar's minimise button: weston cannot show a minimised window again, and the box,
# still open, would block the main window for good.
about_shown() {
    about=$(view_place "top-level window 'About Vombra'" opaque)
    [ -n "$about" ]
}
about_closed() {
    ! about_shown
}
# The picture with the name and the site beside it, and the maker's notice below them.
about_drawn() {
    local picture
    picture=$(screenshot) || return 1
    about_lines=$("$probe" lines "$picture" "$about_left" "$about_top" \
        $((about_right - about_left)) $((about_bottom - about_top)) | wc -l)
    rm -r "${picture%/*}"
    [ "$about_lines" -ge 2 ]
}
# Clicks a button of the title bar that Qt draws: 0 the close box, 1 maximise, 2 minimise,
# each 18 pixels wide, 5 apart, from 8 pixels left of the surface's right edge, in the middle
# of the bar.
click_about_button() {
    local frame_top frame_right
    read -r _ frame_top frame_right _ <<<"$(view_place "top-level window 'About Vombra'" position)"
    xdotool mousemove $((frame_right - 8 - 9 - 23 * $1)) $(((frame_top + about_top) / 2)) click 1
    rest_pointer
}
# The compositor places the box, maybe under the window's pointer rest: the screen's corner is
# out of its content.
open_about() {
    # shellcheck disable=SC2046
    xdotool mousemove $(point 227 27) click 1 mousemove 0 0
    wait_until about_shown || give_up "\"?\" opened no About box"
    read -r about_left about_top about_right about_bottom <<<"$about"
}
open_about
[ $((about_right - about_left))x$((about_bottom - about_top)) = 139x83 ] ||
    fail "the About box opened at $((about_right - about_left))x$((about_bottom - about_top)), not at its size 139x83"
wait_until about_drawn || fail "the About box is not drawn: $about_lines lines of ink, expected at least 2"
[ -z "$keep" ] || cp "$(screenshot)" "$keep/weston-about.png"
# A click on the main window, which the box blocks, leaves the box above it: the scene graph
# lists the views of a layer from the top. weston shows the pointer as a view at the pointer's
# place less the cursor's hot spot, and takes input in order: once that view has followed a
# move made after the click, the click has been taken.
about_above_window() {
    timeout 10 weston-debug scene-graph 2>/dev/null |
        awk -v about="top-level window 'About Vombra'" -v window="$main_window" '
            index($0, about) { exit 0 } index($0, window) { exit 1 }'
}
cursor_place() {
    timeout 10 weston-debug scene-graph 2>/dev/null | sed -n \
        '/wl_pointer-cursor/,/position:/ s/.*position: (\(-\{0,1\}[0-9]*\), \(-\{0,1\}[0-9]*\)).*/\1 \2/p'
}
cursor_moved_from() {
    cursor=$(cursor_place)
    [ -n "$cursor" ] && [ "$cursor" != "$1" ]
}
cursor_at() {
    [ "$(cursor_place)" = "$(($1 - hot_x)) $(($2 - hot_y))" ]
}
read -r click_x click_y <<<"$(point 600 300)"
read -r rest_x rest_y <<<"$(point 100 300)"
before=$(cursor_place)
xdotool mousemove "$click_x" "$click_y"
wait_until cursor_moved_from "$before" || give_up "weston did not show the pointer moving"
read -r cursor_x cursor_y <<<"$cursor"
hot_x=$((click_x - cursor_x)) hot_y=$((click_y - cursor_y))
xdotool click 1 mousemove "$rest_x" "$rest_y"
wait_until cursor_at "$rest_x" "$rest_y" || give_up "weston did not show the pointer at rest"
about_above_window || fail "a click on the main window raised it over the About box"
click_about_button 0
wait_until about_closed || give_up "the close box of the About box's title bar did not close it"
click_row 0
wait_until pane_shows 2 ||
    fail "after the About box closed, a click on ANT in the list did not show its entry: $(pane_lines | wc -l) lines"
open_about
click_about_button 2
wait_until about_closed || give_up "the minimise button of the About box's title bar left it shown"
click_row 2
wait_until pane_shows 4 ||
    fail "after the About box was minimised, a click on DOG in the list did not show its entry: $(pane_lines | wc -l) lines; the box should have closed"

# Focus follows the pointer: with the keyboard focus in the list (the click above), the pointer
# resting over the pane gives the pane the focus; Ctrl+A, which the list ignores, then selects
# the whole entry there, and Ctrl+C copies it.
# shellcheck disable=SC2046
xdotool mousemove $(point 500 300)
dog_entry=$(printf 'DOG\ncat hound\npuppy\npooch')
pane_takes_keys() {
    xdotool key ctrl+a ctrl+c
    clipboard_holds "$dog_entry"
}
wait_until pane_takes_keys ||
    fail "with the pointer over the pane, Ctrl+A and Ctrl+C copied \"$(clipboard)\", not DOG's entry: the pane did not take the focus from the list"
rest_pointer

kill -TERM "$window"
status=0
wait "$window" || status=$?
[ "$status" -eq 0 ] || fail "SIGTERM: the window ended with $status"
[ "$(od -An -c CFiles/history.trv)" = "$(printf "$expected_history" | od -An -c)" ] ||
    fail "history: $(od -An -c CFiles/history.trv), expected $expected_history"
stop_all

echo "2. scale 2: the pane drawn at full resolution"
Xvfb -displayfd 3 -screen 0 2100x1700x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
: >"$work/display"
wait_until test -s "$work/display" || give_up "Xvfb did not start again"
export DISPLAY=":$(cat "$work/display")"
start_weston 2
"$binary" >"$work/window-2.log" 2>&1 &
pids+=($!)
wait_until window_shown || give_up "no window on weston at scale 2"
xdotool mousemove 5 5
picture=
drawn() {
    picture=$(screenshot) && [ "$("$probe" lines "$picture" $(pane_rectangle 2) | wc -l)" -eq 2 ]
}
wait_until drawn || give_up "row 0's entry is not drawn at scale 2"
[ -z "$keep" ] || cp "$picture" "$keep/weston-scale-2.png"
# shellcheck disable=SC2046
read -r inked mixed <<<"$("$probe" detail "$picture" $(pane_rectangle 2))"
echo "scale 2: $mixed of $inked inked 2 x 2 blocks hold more than one colour"
[ "$inked" -gt 0 ] && [ $((mixed * 2)) -gt "$inked" ] ||
    fail "the pane is upscaled at scale 2: $mixed of $inked inked 2 x 2 blocks differ"

stop_all

echo "3. mutter: the activation token handed over reaches the compositor"
# Mutter runs headless with a session bus of its own. A later start's token goes through the
# socket to the window, which hands it to the compositor through xdg-activation, as its
# protocol log shows. Mutter activates the window only for a token that it made itself.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
wait_until test -S "$work/bus" || give_up "no session bus for mutter"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus" WAYLAND_DISPLAY=vombra-mutter
mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
    --wayland-display="$WAYLAND_DISPLAY" >"$work/mutter.log" 2>&1 &
pids+=($!)
wait_until test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || give_up "mutter did not start"
WAYLAND_DEBUG=client "$binary" >"$work/mutter-window.log" 2>&1 &
pids+=($!)
wait_until grep -q "xdg_surface@[0-9]*\.ack_configure" "$work/mutter-window.log" ||
    give_up "no window on mutter"
XDG_ACTIVATION_TOKEN=vombra-test-token "$sender" "$binary" --activate ||
    fail "the activation ended with $?"
wait_until grep -q 'xdg_activation_v1@[0-9]*\.activate("vombra-test-token"' "$work/mutter-window.log" ||
    fail "the window did not hand the token to mutter"

[ "$failures" -eq 0 ] || show_logs
finish "wayland test"
