# The shell tests' helpers; sourced, not run.
#     source "$(dirname "$0")/../support/testlib.sh"
#     fail "what went wrong"        # counted; the test goes on
#     wait_until window_viewable    # polls a command, at most a minute
#     finish "launcher test"        # ends with 1 after any failure

failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Polls, at most a minute, until the command succeeds.
wait_until() {
    for _ in $(seq 1 300); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# Ends the test: with 1, and the count, after any failure.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$1: $failures failures"
        exit 1
    fi
    echo "$1: passed"
    exit 0
}
