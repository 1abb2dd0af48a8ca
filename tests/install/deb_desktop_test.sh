#!/usr/bin/env bash
# Runs the unpacked package's launcher under Xvfb as a user would, with a fresh HOME:
# LANG=uk_UA.UTF-8 gets the Ukrainian dictionary and LANG=en_US.UTF-8 the English one; a
# second start with another LANG keeps the first dictionary; --dictionary ru switches it and
# the history stays. Each start waits for the window and ends the program as a desktop
# session does.
#   deb_desktop_test.sh UNPACKED_FOLDER
set -uo pipefail
unpacked=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
export XDG_RUNTIME_DIR="$scratch/runtime"
export QT_LOGGING_RULES="qt.webenginecontext.info=false"
export QT_QPA_PLATFORM=xcb

cat >"$scratch/runs.sh" <<'EOF_RUNS'
set -uo pipefail
unpacked=$1
scratch=$2
dictionaries="$unpacked/usr/share/vombra/dictionaries"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# end_program PID: ends the program as a desktop session does and answers its exit code. A
# SIGTERM that arrives while the start-up still waits for the entry pane is lost, so it is
# sent again until the program ends.
end_program() {
    for _ in $(seq 1 60); do
        kill -TERM "$1" 2>/dev/null || break
        for _ in $(seq 1 10); do
            kill -0 "$1" 2>/dev/null || break 2
            sleep 0.1
        done
    done
    wait "$1"
}

# start HOME LANG [ARGUMENT...]: starts the launcher, waits for the window, ends it with
# SIGTERM and expects exit code 0.
start() {
    local home=$1 language=$2
    shift 2
    env HOME="$home" LANG="$language" "$unpacked/usr/bin/vombra" "$@" >"$scratch/program.log" 2>&1 &
    local pid=$! shown=no
    for _ in $(seq 1 300); do
        if xwininfo -root -tree | grep -q '"Vombra: Dictionary of Synonyms"'; then
            shown=yes
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ $shown = no ]; then
        fail "LANG=$language $*: no window"
        cat "$scratch/program.log"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid"
        return
    fi
    end_program "$pid"
    local status=$?
    [ "$status" -eq 0 ] || { fail "LANG=$language $*: exit code $status"; cat "$scratch/program.log"; }
    # The window is gone before the next start looks for one.
    for _ in $(seq 1 100); do
        xwininfo -root -tree | grep -q '"Vombra: Dictionary of Synonyms"' || break
        sleep 0.1
    done
}

# expect_dictionary HOME CODE: the user's pair is the installed pair of CODE.
expect_dictionary() {
    local synonyms="$1/.local/share/vombra/Synonyms"
    cmp -s "$dictionaries/$2/Synonyms.ogl" "$synonyms/Synonyms.ogl" &&
        cmp -s "$dictionaries/$2/Synonyms.uvs" "$synonyms/Synonyms.uvs" ||
        fail "$1 does not hold the $2 dictionary"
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

# The history is the program's: it reads it at start and writes it back at close.
history="$ukrainian/.local/share/vombra/CFiles/history.trv"
printf '\xc8\xd1\xd2\xce\xd0\xc8\xdf\r\n' >"$history"
start "$ukrainian" uk_UA.UTF-8 --dictionary ru
expect_dictionary "$ukrainian" ru
[ "$(od -An -tx1 "$history")" = "$(printf '\xc8\xd1\xd2\xce\xd0\xc8\xdf\r\n' | od -An -tx1)" ] ||
    fail "the history changed: $(od -c "$history")"
exit $((failures > 0))
EOF_RUNS

xvfb-run -a -s "-screen 0 1024x768x24" bash "$scratch/runs.sh" "$unpacked" "$scratch"
status=$?
if [ "$status" -ne 0 ]; then
    echo "deb desktop test: failed"
    exit 1
fi
echo "deb desktop test: passed"
