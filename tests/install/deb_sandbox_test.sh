#!/usr/bin/env bash
# As an ordinary user, the unpacked package's program runs with the web engine's sandbox on:
# none of its processes was started with --no-sandbox, and its renderers live in user
# namespaces of their own. Run as root, the test makes a user for the purpose (and removes it
# afterwards); where it cannot, it says it was skipped. The same user also meets a data folder
# it cannot write: a clear message, exit code 1, nothing started.
#   deb_sandbox_test.sh UNPACKED_FOLDER
set -uo pipefail
unpacked=$1
skipped=77

scratch=$(mktemp -d)
chmod 755 "$scratch"
user=
cleanup() {
    if [ -n "$user" ]; then
        userdel "$user" >/dev/null 2>&1
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    user="vombra-test-$$"
    if ! command -v useradd >/dev/null || ! command -v runuser >/dev/null ||
        ! useradd --no-create-home --home-dir "$scratch/home" --shell /bin/sh "$user" 2>/dev/null; then
        user=
        echo "deb sandbox test: skipped: no ordinary user can be made here"
        exit $skipped
    fi
    as_user=(runuser -u "$user" --)
fi

# The package where the user can read it, and a home of the user's own.
cp -a "$unpacked" "$scratch/package"
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
[ -z "$user" ] || chown "$user:" "$scratch/home" "$scratch/runtime"

cat >"$scratch/run.sh" <<'EOF_RUN'
set -uo pipefail
scratch=$1
launcher="$scratch/package/usr/bin/vombra"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A data folder the user cannot write: nothing starts.
mkdir -m 555 "$scratch/home/read-only"
output=$(XDG_DATA_HOME="$scratch/home/read-only" "$launcher" 2>&1)
status=$?
[ "$status" -eq 1 ] && grep -q "cannot make the folder" <<<"$output" ||
    fail "read-only data folder: exit code $status: $output"

"$launcher" >"$scratch/home/program.log" 2>&1 &
pid=$!
shown=no
for _ in $(seq 1 300); do
    if xwininfo -name "Vombra: Dictionary of Synonyms" 2>/dev/null | grep -q IsViewable; then
        shown=yes
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
done
if [ $shown = no ]; then
    fail "no window"
    cat "$scratch/home/program.log"
    kill -KILL "$pid"
    exit 1
fi

# A later start hands an activation over once the window runs its event loop, when its
# start-up has shown the first entry.
"$launcher" || fail "the activation of the running window ended with $?"

# The engine's processes: children of the program, found through /proc.
engine=()
for status_file in /proc/[0-9]*/status; do
    process=${status_file#/proc/}
    process=${process%/status}
    [ "$process" = "$pid" ] && continue
    ancestor=$process
    while [ -n "$ancestor" ] && [ "$ancestor" -gt 1 ]; do
        ancestor=$(awk '/^PPid:/ {print $2}' "/proc/$ancestor/status" 2>/dev/null)
        if [ "$ancestor" = "$pid" ]; then
            engine+=("$process")
            break
        fi
    done
done
[ ${#engine[@]} -ge 2 ] || fail "only ${#engine[@]} engine processes"
own_namespace=$(readlink "/proc/$pid/ns/user")
sandboxed=0
for process in "$pid" "${engine[@]}"; do
    arguments=$(tr '\0' '\n' <"/proc/$process/cmdline" 2>/dev/null)
    if grep -qx -- '--no-sandbox' <<<"$arguments"; then
        fail "process $process runs without the sandbox: $arguments"
    fi
    namespace=$(readlink "/proc/$process/ns/user" 2>/dev/null)
    [ -n "$namespace" ] && [ "$namespace" != "$own_namespace" ] && sandboxed=$((sandboxed + 1))
done
[ "$sandboxed" -ge 1 ] || fail "no engine process in a sandbox's user namespace"
grep -qi "sandbox" "$scratch/home/program.log" && fail "the program spoke of its sandbox: $(cat "$scratch/home/program.log")"

# Ended as a desktop session does.
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit code $status"
[ "$failures" -eq 0 ] || cat "$scratch/home/program.log"
exit $((failures > 0))
EOF_RUN

"${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" \
    QT_QPA_PLATFORM=xcb QT_LOGGING_RULES=qt.webenginecontext.info=false LANG=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$scratch/run.sh" "$scratch"
status=$?
if [ -n "$user" ]; then
    # userdel refuses while the user still has processes: the engine's last ones end shortly
    # after the program.
    for _ in $(seq 1 100); do
        pgrep -u "$user" >/dev/null || break
        sleep 0.1
    done
fi
if [ "$status" -ne 0 ]; then
    echo "deb sandbox test: failed"
    exit 1
fi
echo "deb sandbox test: passed${user:+ (as the user $user, made for the test)}"
