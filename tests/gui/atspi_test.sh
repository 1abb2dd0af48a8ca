#!/usr/bin/env bash
# Reads the real program's window as a screen reader does: under Xvfb, on a session bus of its
# own with the accessibility bus and its registry, a small AT-SPI client (atspi_client.py)
# prints the window's tree and checks its roles, names, rows and a key in the headword list.
# The dictionary has 146,000 headwords, as many as a real one.
#     atspi_test.sh VOMBRA CLIENT [TREE_COPY]
# TREE_COPY, when given, keeps what the client printed.
set -euo pipefail
binary=$(realpath "$1")
client=$(realpath "$2")
tree_copy=${3:+$(realpath "$3")}
testlib=$(realpath "$(dirname "$0")/../support/testlib.sh")

readonly rows=146000
readonly caption="Vombra: Dictionary of Synonyms"

work=$(mktemp -d)
mkdir -p "$work/Synonyms" "$work/CFiles" "$work/runtime"
chmod 700 "$work/runtime"
# Rows: CAT, DOG, E000002 ... and last the Windows-1251 bytes of "ЯК".
{
    printf 'CAT\r\nDOG\r\n'
    seq 2 $((rows - 2)) | awk '{ printf "E%06d\r\n", $1 }'
    printf '\xdf\xca\r\n'
} >"$work/Synonyms/Synonyms.ogl"
{
    printf 'CAT<div>dog, feline</div>\r\nDOG<div>cat, hound</div>\r\n'
    seq 2 $((rows - 2)) | awk '{ printf "E%06d<div>e</div>\r\n", $1 }'
    printf '\xdf\xca<div>yak</div>\r\n'
} >"$work/Synonyms/Synonyms.uvs"
cd "$work"

# An X server of its own, on a display number drawn at random: the first free numbers are where
# xvfb-run -a and -displayfd put the servers of other tests, which may run at the same time
# and, in another file system namespace, hold a number without a lock file this test can see.
source "$testlib"
xvfb=
start_xvfb() {
    display=$((1000 + RANDOM % 20000))
    [ ! -e "/tmp/.X$display-lock" ] || return 1
    Xvfb ":$display" -screen 0 1024x768x24 -noreset -nolisten tcp 2>"$work/xvfb.log" &
    xvfb=$!
    # The server answers within 30 s, or has ended because the number was taken after all. It
    # does not reset when the probe, its first client, leaves (-noreset): a server that resets
    # refuses the program for a moment.
    for _ in $(seq 1 300); do
        xdpyinfo -display ":$display" >/dev/null 2>&1 && return 0
        kill -0 "$xvfb" 2>/dev/null || return 1
        sleep 0.1
    done
    kill "$xvfb"
    return 1
}
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
wait_until start_xvfb || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

# On a private session bus: the accessibility bus (its launcher starts the registry), the
# program with Qt's accessibility on, given the input focus as a window manager would give it
# (Xvfb runs none), then the client.
status=0
DISPLAY=":$display" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=C.UTF-8 dbus-run-session -- bash -c '
    source "$1"
    binary=$2 client=$3 rows=$4 caption=$5
    /usr/libexec/at-spi-bus-launcher --launch-immediately --a11y=1 >launcher.log 2>&1 &
    launcher=$!
    a11y_bus_up() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q "boolean true"
    }
    wait_until a11y_bus_up || { echo "the accessibility bus never started"; exit 3; }
    "$binary" >program.log 2>&1 &
    program=$!
    trap "kill $program $launcher 2>/dev/null; wait $program $launcher 2>/dev/null" EXIT
    focus_window() { xdotool search --onlyvisible --name "^$caption\$" windowfocus --sync; }
    wait_until focus_window || { echo "the window never took the input focus"; exit 3; }
    # The pointer goes off the entry pane, which takes the focus from the list when pointed at.
    xdotool mousemove 0 0
    pointer_off() { [ "$(xdotool getmouselocation --shell | head -2 | tr -d "\n")" = X=0Y=0 ]; }
    wait_until pointer_off || { echo "the pointer never moved off the window"; exit 3; }
    /usr/bin/python3 "$client" "$caption" "$rows" CAT DOG "ЯК" "dog, feline" "cat, hound"
' session "$testlib" "$binary" "$client" "$rows" "$caption" >client.log 2>&1 || status=$?

cat client.log
if [ -n "$tree_copy" ]; then
    cp client.log "$tree_copy"
fi
if [ "$status" -ne 0 ]; then
    echo "AT-SPI test: exit status $status"
    echo "--- program:"; cat program.log || true
    echo "--- accessibility bus:"; cat launcher.log || true
    exit 1
fi
