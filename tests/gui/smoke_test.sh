#!/usr/bin/env bash
# Starts the real program under Xvfb in a folder with a small dictionary, waits for its
# window, ends it as a desktop session does (SIGTERM) and checks that it exits with 0,
# saved its history (rewritten with CR LF line breaks) and removed what an earlier save cut
# short left behind. One headword is 100 MB long.
set -euo pipefail
binary=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Synonyms" "$work/CFiles"
# Row 1 is a headword of 100 MB, which the grid shows at start.
{ printf 'CAT\r\n'; head -c 100000000 /dev/zero | tr '\0' 'D'; printf '\r\nDOG\r\n'; } \
    >"$work/Synonyms/Synonyms.ogl"
printf 'CAT<div>dog, feline</div>\r\nDD<div>d</div>\r\nDOG<div>cat, hound</div>\r\n' \
    >"$work/Synonyms/Synonyms.uvs"
printf 'OLD\nOLDER' >"$work/CFiles/history.trv"
# What saves cut short by a crash left behind goes at start; what merely looks like it stays.
printf 'OLD\r\nOLDER\r\nNEW' >"$work/CFiles/history.trv.k1lL3d"
mkdir "$work/CFiles/history.trv.f0lder"
printf 'keep' >"$work/CFiles/history.trv.bak"
printf 'keep' >"$work/Synonyms/history.trv.k1lL3d"
cd "$work"

status=0
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash -c '
    "$1" >program.log 2>&1 &
    pid=$!
    for attempt in $(seq 1 150); do
        if xwininfo -root -tree | grep -q "Vombra: Dictionary of Synonyms"; then
            break
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "the program ended before its window appeared"
            exit 3
        fi
        sleep 0.2
    done
    # The window is mapped once the start-up has run: the history is read and the leftovers
    # are gone, so the end can be asked for at once.
    xwininfo -root -tree | grep -q "Vombra: Dictionary of Synonyms" || { echo "no window"; exit 4; }
    kill -TERM "$pid"
    wait "$pid"
' smoke "$binary" || status=$?

if [ "$status" -ne 0 ]; then
    echo "smoke test: exit status $status"
    cat program.log || true
    exit 1
fi
if [ "$(od -An -c CFiles/history.trv | tr -s ' ')" != "$(printf 'OLD\r\nOLDER\r\n' | od -An -c | tr -s ' ')" ]; then
    echo "smoke test: the history was not saved"
    od -c CFiles/history.trv
    exit 1
fi
if [ -e CFiles/history.trv.k1lL3d ] || [ ! -d CFiles/history.trv.f0lder ] ||
    [ "$(cat CFiles/history.trv.bak)" != keep ] || [ "$(cat Synonyms/history.trv.k1lL3d)" != keep ]; then
    echo "smoke test: the leftovers of an earlier save were not handled as they should be"
    ls -la CFiles Synonyms
    exit 1
fi
echo "smoke test: window shown, exit code 0, history saved, leftovers removed"
