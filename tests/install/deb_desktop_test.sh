#!/usr/bin/env bash
# Runs the unpacked package's launcher under Xvfb as a user would, with a fresh HOME:
# LANG=uk_UA.UTF-8 shows the Ukrainian dictionary's first headword and LANG=en_US.UTF-8 the
# English one's; a second start with another LANG keeps the first dictionary; --dictionary ru
# switches it and the history stays.
#   deb_desktop_test.sh UNPACKED_FOLDER
set -uo pipefail
unpacked=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=xcb

cat >"$scratch/runs.sh" <<'EOF_RUNS'
set -uo pipefail
unpacked=$1
scratch=$2
launcher="$unpacked/usr/bin/vombra"
dictionaries="$unpacked/usr/share/vombra/dictionaries"
title='Vombra: Dictionary of Synonyms'
source "$3"
window_viewable() {
    xwininfo -name "$title" 2>/dev/null | grep -q IsViewable
}
window_gone() {
    ! xwininfo -name "$title" >/dev/null 2>&1
}

# start HOME LANG [ARGUMENT...]: starts the launcher with a fresh environment of that user and
# waits for the window. Then a later start hands it a word, which returns once the window has
# taken it; the window records the headword it showed in the history first, then looks the
# word up. Ends the program as a desktop session does (its history is saved) and expects exit
# code 0 from both starts.
start() {
    local home=$1 language=$2
    shift 2
    env HOME="$home" LANG="$language" "$launcher" "$@" >"$scratch/program.log" 2>&1 &
    local pid=$!
    if ! wait_until window_viewable; then
        fail "LANG=$language $*: no window"
        cat "$scratch/program.log"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid"
        return
    fi
    # The word handed over is the dictionary's first headword: found as it is, it is looked up
    # at once, without waiting for the dictionary's word forms to load.
    local word
    word=$(head -n 1 "$home/.local/share/vombra/Synonyms/Synonyms.ogl" | tr -d '\r' |
        iconv -f WINDOWS-1251 -t UTF-8)
    env HOME="$home" LANG="$language" "$launcher" "$word" >"$scratch/handover.log" 2>&1 ||
        { fail "LANG=$language $*: the hand-over ended with $?"; cat "$scratch/handover.log"; }
    kill -TERM "$pid"
    wait "$pid" || { fail "LANG=$language $*: exit code $?"; cat "$scratch/program.log"; }
    wait_until window_gone || fail "the window stayed"
}

# expect_dictionary HOME CODE: the user's pair is the installed pair of CODE, and the headword
# the window showed, recorded at the top of the history, is that dictionary's first.
expect_dictionary() {
    local folder="$1/.local/share/vombra"
    cmp -s "$dictionaries/$2/Synonyms.ogl" "$folder/Synonyms/Synonyms.ogl" &&
        cmp -s "$dictionaries/$2/Synonyms.uvs" "$folder/Synonyms/Synonyms.uvs" ||
        fail "$1 does not hold the $2 dictionary"
    local first shown
    first=$(head -n 1 "$dictionaries/$2/Synonyms.ogl" | od -An -c)
    shown=$(head -n 1 "$folder/CFiles/history.trv" | od -An -c)
    [ "$shown" = "$first" ] || fail "$1: the window showed $shown, not $2's first headword $first"
}

ukrainian="$scratch/home-uk"
english="$scratch/home-en"
mkdir "$ukrainian" "$english"

start "$ukrainian" uk_UA.UTF-8
expect_dictionary "$ukrainian" uk
start "$english" en_US.UTF-8
expect_dictionary "$english" en
start "$ukrainian" en_US.UTF-8
expect_dictionary "$ukrainian" uk

# The history stays: what it held before the switch is still there after it.
history="$ukrainian/.local/share/vombra/CFiles/history.trv"
before=$(od -An -c "$history")
start "$ukrainian" uk_UA.UTF-8 --dictionary ru
expect_dictionary "$ukrainian" ru
[ "$(tail -n +2 "$history" | od -An -c)" = "$before" ] ||
    fail "the history before the switch, $before, became $(od -An -c "$history")"
exit $((failures > 0))
EOF_RUNS

# The X server keeps running between clients (-noreset): one that resets when its last client
# leaves refuses the next start for a moment.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$scratch/runs.sh" "$unpacked" "$scratch" \
    "$(cd "$(dirname "$0")" && pwd)/../support/testlib.sh"
status=$?
if [ "$status" -ne 0 ]; then
    echo "deb desktop test: failed"
    exit 1
fi
echo "deb desktop test: passed"
