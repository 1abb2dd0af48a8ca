#!/usr/bin/env bash
# The real program on both sides of the hand-over, under Xvfb: a start with a word when no
# window runs, later starts with the selection, the clipboard, an activation (with a desktop's
# launch ID) and an empty text, two starts at the same moment, and a start after a crash left
# its socket behind; inflected words found by their stems, and the dictionary read again on
# request. vombra-send, as the launcher runs it, starts the window when none runs and hands
# over to one that runs.
# What each window showed is read back from its history file, which it saves on SIGTERM:
# every lookup records the headword shown before it.
set -euo pipefail
binary=$1
sender=$2

if [ "${3:-}" != "--inside-x" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
    # The X server keeps running between clients (-noreset): one that resets when its last
    # client leaves refuses the next start for a moment.
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$binary" "$sender" --inside-x "$work"
    exit
fi
work=$4

fail() {
    echo "handover test: $*"
    for log in "$work"/*.log; do
        [ -f "$log" ] && { echo "--- $log"; cat "$log"; }
    done
    exit 1
}

# A working folder with a dictionary of three headwords and a history of one item.
make_folder() {
    mkdir -p "$1/Synonyms" "$1/CFiles"
    printf 'ANT\r\nCAT\r\nDOG\r\n' >"$1/Synonyms/Synonyms.ogl"
    printf 'ANT<div>ant</div>\r\nCAT<div>cat</div>\r\nDOG<div>dog</div>\r\n' >"$1/Synonyms/Synonyms.uvs"
    printf 'OLD\r\n' >"$1/CFiles/history.trv"
}

title='Vombra: Dictionary of Synonyms'
windows() {
    xwininfo -root -tree 2>/dev/null | grep -c "\"$title\"" || true
}

# The window is on the screen and, once an activation has been handed to it, runs its event
# loop: a SIGTERM from then on is taken.
wait_for_window() {
    wait_until 'xwininfo -name "$title" 2>/dev/null | grep -q IsViewable'
    "$binary" --activate || fail "--activate ended with $?"
}

# The application's error report is on the screen: a window titled with the program's name.
error_box_shown() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk '$2 == "\"Vombra\":" {print $1}'); do
        xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && return 0
    done
    return 1
}

# Polls, at most a minute, until the condition holds.
wait_until() {
    for _ in $(seq 1 300); do
        if eval "$1"; then
            return 0
        fi
        sleep 0.2
    done
    fail "timed out waiting for: $1"
}

# The expected history is written in UTF-8; the file holds it in Windows-1251.
history_is() {
    local expected
    expected=$(printf "$2" | iconv -f UTF-8 -t WINDOWS-1251 | od -An -c)
    [ "$(od -An -c "$1/CFiles/history.trv" 2>/dev/null)" = "$expected" ]
}
expect_history() {
    history_is "$1" "$2" || fail "history of $1: $(od -An -c "$1/CFiles/history.trv"), expected $2"
}

# Ends a window as the desktop does and expects exit code 0.
close_window() {
    kill -TERM "$1"
    wait_until '! kill -0 '"$1"' 2>/dev/null || [ "$(ps -o stat= -p '"$1"')" = Z ]'
    wait "$1" || fail "the window ended with $?"
}

echo "1. a start with a word, then later starts"
# 1. No window runs: the sender starts the program, which looks the word up after the
#    start-up, and row 0 is not recorded. Later starts hand over and end: the selection, the
#    clipboard, an activation, and an empty text, which is refused, by the program and by the
#    sender alike.
first="$work/first"
make_folder "$first"
cd "$first"
"$sender" "$binary" --lookup dog >"$work/first.log" 2>&1 &
window=$!
wait_for_window

printf 'cat' | xclip -quiet -selection primary >/dev/null 2>&1 &
selection_owner=$!
"$binary" --selection || fail "--selection ended with $?"
kill "$selection_owner"
printf '  ant ' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
clipboard_owner=$!
"$binary" --clipboard || fail "--clipboard ended with $?"
kill "$clipboard_owner"
"$binary" --activate || fail "--activate ended with $?"
"$sender" "$binary" --activate || fail "the sender's --activate ended with $?"
# The launch ID a desktop starts the launcher with goes on the window for the window manager.
launch='launch-1_TIME4000000000'
DESKTOP_STARTUP_ID=$launch "$sender" "$binary" --activate ||
    fail "--activate with a launch ID ended with $?"
wait_until 'xprop -name "$title" _NET_STARTUP_ID 2>/dev/null | grep -qF "\"$launch\""'
for start in "$binary" "$sender $binary"; do
    status=0
    # shellcheck disable=SC2086
    message=$($start --lookup "   " 2>&1) || status=$?
    [ "$status" -eq 1 ] || fail "$start: an empty text ended with $status"
    [ "$message" = "Vombra: Nothing to look up: the text is empty." ] ||
        fail "$start: message: $message"
done

[ "$(windows)" -eq 1 ] || fail "$(windows) windows"
close_window "$window"
expect_history "$first" 'CAT\r\nDOG\r\nOLD\r\n'

echo "2. two starts at the same moment"
# 2. Two starts at the same moment, through the sender, end with one window: one of them
#    hands over to the other.
second="$work/second"
make_folder "$second"
cd "$second"
"$sender" "$binary" --activate >"$work/second-a.log" 2>&1 &
a=$!
"$sender" "$binary" --activate >"$work/second-b.log" 2>&1 &
b=$!
wait_until '! kill -0 $a 2>/dev/null || ! kill -0 $b 2>/dev/null'
if kill -0 "$a" 2>/dev/null; then
    window=$a handed=$b
else
    window=$b handed=$a
fi
wait "$handed" || fail "the start that handed over ended with $?"
wait_for_window
[ "$(windows)" -eq 1 ] || fail "$(windows) windows"
kill -0 "$window" || fail "the window has gone"
close_window "$window"

echo "3. a start after a crash"
# 3. A crash leaves the socket behind: the next start, through the sender, replaces it and
#    takes requests.
"$binary" >"$work/crashed.log" 2>&1 &
crashed=$!
wait_for_window
kill -KILL "$crashed"
wait "$crashed" || true
ls "$XDG_RUNTIME_DIR"/vombra-*.socket >/dev/null || fail "no socket left by the crash"
"$sender" "$binary" --lookup cat >"$work/third.log" 2>&1 &
window=$!
wait_for_window
"$sender" "$binary" --lookup dog || fail "the start after the crash did not take the request"
close_window "$window"
expect_history "$second" 'CAT\r\nOLD\r\n'
# A working folder with a dictionary of Russian headwords, in the code page, and its language
# record.
make_russian_folder() {
    mkdir -p "$1/Synonyms" "$1/CFiles"
    printf 'БЕЖАТЬ\r\nСОБАКА\r\nЯБЛОКО\r\n' | iconv -t WINDOWS-1251 >"$1/Synonyms/Synonyms.ogl"
    printf 'БЕЖАТЬ<div>1</div>\r\nСОБАКА<div>2</div>\r\nЯБЛОКО<div>3</div>\r\n' |
        iconv -t WINDOWS-1251 >"$1/Synonyms/Synonyms.uvs"
    printf 'ru_RU\n' >"$1/Synonyms/Synonyms.lang"
    printf 'OLD\r\n' >"$1/CFiles/history.trv"
}

echo "4. inflected words"
# 4. A window that starts with an inflected word finds it by its stem, without recording row
#    0; so does the window that runs, recording the headword shown before.
forms="$work/forms"
make_russian_folder "$forms"
cd "$forms"
"$binary" --lookup собаки >"$work/forms.log" 2>&1 &
window=$!
wait_for_window
"$binary" --lookup бежал || fail "бежал: $?"
"$binary" --lookup " яблоками " || fail "яблоками: $?"
"$binary" --lookup собаками || fail "собаками: $?"
# The window takes the requests at once and looks them up once Hunspell has loaded: the
# history, saved at each change, tells when.
wait_until 'history_is "$forms" "ЯБЛОКО\r\nБЕЖАТЬ\r\nСОБАКА\r\nOLD\r\n"'
close_window "$window"
expect_history "$forms" 'ЯБЛОКО\r\nБЕЖАТЬ\r\nСОБАКА\r\nOLD\r\n'

echo "5. no word forms without a plain language record"
# 5. A record that is not a plain tag: the inflected word finds nothing, and row 0 stays.
unrecorded="$work/unrecorded"
make_russian_folder "$unrecorded"
printf 'ru-RU\n' >"$unrecorded/Synonyms/Synonyms.lang"
cd "$unrecorded"
"$binary" >"$work/unrecorded.log" 2>&1 &
window=$!
wait_for_window
"$binary" --lookup собаки || fail "собаки: $?"
"$binary" --lookup яблоко || fail "яблоко: $?"
close_window "$window"
expect_history "$unrecorded" 'БЕЖАТЬ\r\nOLD\r\n'

echo "6. the dictionary read again"
# 6. The pair is replaced as the launcher does it, and the window asked to read it again:
#    it shows the new row 0 and finds words by the new language's stems; the history stays.
#    A broken pair is reported, and the window goes on with the dictionary it had.
switched="$work/switched"
make_russian_folder "$switched"
mkdir "$work/english"
printf 'ANT\r\nCAT\r\nDOG\r\n' >"$work/english/Synonyms.ogl"
printf 'ANT<div>ant</div>\r\nCAT<div>cat</div>\r\nDOG<div>dog</div>\r\n' >"$work/english/Synonyms.uvs"
printf 'en_US\n' >"$work/english/Synonyms.lang"
cd "$switched"
"$binary" --lookup собаки >"$work/switched.log" 2>&1 &
window=$!
wait_for_window
mv "$switched/Synonyms" "$work/russian"
mv "$work/english" "$switched/Synonyms"
"$binary" --reload --activate || fail "--reload --activate: $?"
"$binary" --lookup cats || fail "cats: $?"
mkdir "$work/broken"
printf 'xx\r\n' >"$work/broken/Synonyms.ogl"
mv "$switched/Synonyms" "$work/english"
mv "$work/broken" "$switched/Synonyms"
"$binary" --reload --activate || fail "--reload --activate of a broken pair: $?"
wait_until error_box_shown
"$binary" --lookup dogs || fail "dogs: $?"
"$binary" --lookup ant || fail "ant: $?"
wait_until 'history_is "$switched" "DOG\r\nCAT\r\nANT\r\nOLD\r\n"'
close_window "$window"
expect_history "$switched" 'DOG\r\nCAT\r\nANT\r\nOLD\r\n'

echo "7. without XDG_RUNTIME_DIR"
# 7. The socket lies in the working folder when it is the user's alone. A lock that a crash
#    left behind (empty, unreadable, or of a process that has ended) is taken over at once:
#    the window that comes up releases it, so it is gone. A start that waited for it would
#    give up after a while and go on without it, leaving it where it was.
unset XDG_RUNTIME_DIR
export TMPDIR="$work/tmp"
mkdir -m 1777 "$TMPDIR"
fourth="$work/fourth"
make_folder "$fourth"
chmod 700 "$fourth"
cd "$fourth"
lock="$fourth/.vombra.socket.lock"
ended=$(sh -c 'echo $$')
while IFS='|' read -r case make; do
    eval "$make"
    "$binary" --lookup cat >"$work/fourth.log" 2>&1 &
    window=$!
    wait_for_window
    [ -S "$fourth/.vombra.socket" ] || fail "$case: no socket in the working folder"
    [ ! -e "$lock" ] || fail "$case: the lock was not taken over"
    "$binary" --lookup dog || fail "$case: the hand-over failed"
    [ "$(windows)" -eq 1 ] || fail "$case: $(windows) windows"
    close_window "$window"
    ! grep -q "^Vombra:" "$work/fourth.log" || fail "$case: the window said: $(cat "$work/fourth.log")"
done <<'CASES'
an empty lock|: >"$lock"
an unreadable lock|: >"$lock"; chmod 000 "$lock"
a lock of a process that has ended|printf '%s\nVombra\n%s\n' "$ended" "$(hostname)" >"$lock"
CASES
expect_history "$fourth" 'CAT\r\nOLD\r\n'

# Where the working folder is not the user's alone, the socket lies in the user's cache
# folder, whatever another user made first in the temporary folder: one window every time, and
# nothing of ours in the temporary folder. Another user's folder there, and a socket's lock
# beside it as older versions named it, can be made only by root.
export HOME="$work/home"
unset XDG_CACHE_HOME
mkdir -m 700 "$HOME"
if [ "$(id -u)" -eq 0 ]; then
    mkdir -m 777 "$TMPDIR/vombra-0"
    : >"$TMPDIR/vombra-0.socket.lock"
    chown 65534 "$TMPDIR/vombra-0" "$TMPDIR/vombra-0.socket.lock"
else
    echo "handover test: another user's files in the temporary folder skipped: only root can make them"
fi
planted=$(ls -A "$TMPDIR")
while IFS='|' read -r case mode; do
    folder="$work/mode-$mode"
    make_folder "$folder"
    chmod "$mode" "$folder"
    cd "$folder"
    "$binary" --lookup ant >"$work/mode.log" 2>&1 &
    window=$!
    wait_for_window
    "$binary" --lookup cat || fail "$case: the hand-over failed"
    [ "$(windows)" -eq 1 ] || fail "$case: $(windows) windows"
    ls "$HOME/.cache/vombra/"*.socket >/dev/null 2>&1 || fail "$case: no socket in the cache folder"
    [ "$(stat -c %a "$HOME/.cache/vombra")" = 700 ] || fail "$case: the cache folder is open to others"
    [ ! -e "$folder/.vombra.socket" ] || fail "$case: a socket in a folder that others may write"
    close_window "$window"
    expect_history "$folder" 'ANT\r\nOLD\r\n'
    ! grep -q "^Vombra:" "$work/mode.log" || fail "$case: the window said: $(cat "$work/mode.log")"
    [ "$(ls -A "$TMPDIR")" = "$planted" ] || fail "$case: ours in the temporary folder: $(ls -A "$TMPDIR")"
done <<'CASES'
a working folder of its group too|775
a working folder of everyone|1777
CASES
echo "handover test: hand-overs, one window, stale socket replaced, word forms, reload, a private folder, stale locks taken over, the cache folder"
