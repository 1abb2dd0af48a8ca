#!/usr/bin/env bash
# Starts the real program under Xvfb in a folder with a small dictionary, waits for its
# window, ends it as a desktop session does (SIGTERM) and checks that it exits with 0 and
# saved its history (rewritten with CR LF line breaks).
set -euo pipefail
binary=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Synonyms" "$work/CFiles"
printf 'CAT\r\nDOG\r\n' >"$work/Synonyms/Synonyms.ogl"
printf 'CAT<div>dog, feline</div>\r\nDOG<div>cat, hound</div>\r\n' >"$work/Synonyms/Synonyms.uvs"
printf 'OLD\nOLDER' >"$work/CFiles/history.trv"
cd "$work"

status=0
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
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
    xwininfo -root -tree | grep -q "Vombra: Dictionary of Synonyms" || { echo "no window"; exit 4; }
    sleep 1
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
echo "smoke test: window shown, exit code 0, history saved"
