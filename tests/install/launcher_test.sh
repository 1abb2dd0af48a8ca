#!/usr/bin/env bash
# The launcher in an installed tree of its own, where the program is a stub that records how it
# was started (arguments, working folder), the sender a stub that records that it was used and
# starts the program, and four small dictionaries stand in for the real ones. Checks the
# choice of the first dictionary, what is handed to the program and through which,
# that later starts keep the user's files, --dictionary, --list-dictionaries, and the bad
# inputs as one table.
#   launcher_test.sh LAUNCHER
set -uo pipefail
launcher=$1

scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
mkdir -p "$prefix/bin" "$prefix/libexec/vombra"
cp "$launcher" "$prefix/bin/vombra"
cat >"$prefix/libexec/vombra/Vombra" <<'EOF'
#!/bin/sh
{
    echo "folder=$PWD"
    for argument in "$@"; do echo "argument=$argument"; done
} >"$VOMBRA_TEST_CALL"
EOF
cat >"$prefix/libexec/vombra/vombra-send" <<'EOF'
#!/bin/sh
: >"$VOMBRA_TEST_CALL.sender"
exec "$@"
EOF
chmod +x "$prefix/libexec/vombra/Vombra" "$prefix/libexec/vombra/vombra-send"
for code in ru uk bg en; do
    mkdir -p "$prefix/share/vombra/dictionaries/$code"
    printf 'A-%s\r\nB-%s\r\n' "$code" "$code" >"$prefix/share/vombra/dictionaries/$code/Synonyms.ogl"
    printf 'A-%s<div>a</div>\r\nB-%s<div>b</div>\r\n' "$code" "$code" \
        >"$prefix/share/vombra/dictionaries/$code/Synonyms.uvs"
done
# The language records: English has none, Bulgarian one that is not a plain tag.
printf 'ru_RU\n' >"$prefix/share/vombra/dictionaries/ru/Synonyms.lang"
printf 'uk\r\n' >"$prefix/share/vombra/dictionaries/uk/Synonyms.lang"
printf 'bg-BG\n' >"$prefix/share/vombra/dictionaries/bg/Synonyms.lang"

source "$(dirname "$0")/../support/testlib.sh"

# Runs the launcher with a clean environment plus the given VAR=value words, then the
# arguments after "--". Sets status, out (stdout and stderr) and call (the stub's record,
# "via=sender" first when the sender started the program).
home="$scratch/home"
run() {
    local environment=()
    while [ "$1" != "--" ]; do
        environment+=("$1")
        shift
    done
    shift
    rm -f "$scratch/call"
    out=$(env -i PATH="$PATH" HOME="$home" DISPLAY=:none VOMBRA_TEST_CALL="$scratch/call" \
        "${environment[@]}" "$prefix/bin/vombra" "$@" 2>&1)
    status=$?
    read_call "$scratch/call"
}

# Sets call from the stubs' records at the path, and removes them.
read_call() {
    call=$(cat "$1" 2>/dev/null || echo "not started")
    if [ -e "$1.sender" ]; then
        call="via=sender
$call"
    fi
    rm -f "$1" "$1.sender"
}

# The expected arguments follow "sender:" when the sender is to start the program.
expect_call() {
    local case=$1 expected=$2
    local arguments
    arguments=$(printf '%s\n' "$call" | sed -n 's/^argument=//p' | paste -sd '|')
    grep -qx "via=sender" <<<"$call" && arguments="sender:$arguments"
    if [ "$status" -ne 0 ]; then
        fail "$case: exit code $status: $out"
    elif [ "$arguments" != "$expected" ]; then
        fail "$case: the program got '$arguments', expected '$expected'"
    fi
}

user_dictionary() {
    head -n 1 "$home/.local/share/vombra/Synonyms/Synonyms.ogl" 2>/dev/null | tr -d '\r'
}

# The user's language record is the installed one of the code, or both are missing.
expect_language_record() {
    local installed="$prefix/share/vombra/dictionaries/$2/Synonyms.lang"
    local user="$home/.local/share/vombra/Synonyms/Synonyms.lang"
    if [ -e "$installed" ]; then
        cmp -s "$installed" "$user" || fail "$1: the language record of $2 was not copied"
    elif [ -e "$user" ]; then
        fail "$1: a language record was left for $2"
    fi
}

# The first start picks the dictionary of the user's language.
while IFS='|' read -r case environment expected; do
    rm -rf "$home"
    mkdir -p "$home"
    # shellcheck disable=SC2086
    run $environment --
    expect_call "$case" "sender:--activate"
    [ "$(user_dictionary)" = "A-$expected" ] ||
        fail "$case: the first start copied '$(user_dictionary)', expected A-$expected"
    expect_language_record "$case" "$expected"
    [ -d "$home/.local/share/vombra/CFiles" ] || fail "$case: no CFiles folder"
    grep -qx "folder=$home/.local/share/vombra" <<<"$call" ||
        fail "$case: the program did not start in the working folder: $call"
done <<'EOF'
LANG Ukrainian|LANG=uk_UA.UTF-8|uk
LANG Bulgarian|LANG=bg_BG.UTF-8|bg
LANG Russian without a region|LANG=ru|ru
LC_MESSAGES before LANG|LC_MESSAGES=ru_RU.UTF-8 LANG=en_US.UTF-8|ru
LC_ALL before the others|LC_ALL=bg_BG.UTF-8 LC_MESSAGES=ru_RU.UTF-8 LANG=uk_UA.UTF-8|bg
an empty LC_ALL counts as unset|LC_ALL= LANG=uk_UA.UTF-8|uk
another language|LANG=de_DE.UTF-8|en
the C locale|LANG=C.UTF-8|en
no locale at all||en
EOF

# What the launcher hands to the program.
rm -rf "$home"
while IFS='|' read -r case arguments expected; do
    eval "set -- $arguments"
    run LANG=ru_RU.UTF-8 -- "$@"
    expect_call "$case" "$expected"
done <<'EOF'
no words||sender:--activate
words|happy go lucky|sender:--lookup|happy|go|lucky
a word with spaces kept whole|'two words'|sender:--lookup|two words
words after --, even with a dash|-- -x y|sender:--lookup|-x|y
the selection|--selection|--selection
the clipboard|--clipboard|--clipboard
the selection from the clipboard|--selection --clipboard|--clipboard
a dictionary and words|--dictionary ru word|sender:--lookup|word
a dictionary switched and words|--dictionary uk word|sender:--reload|--lookup|word
a dictionary switched and the selection|--dictionary ru --selection|--reload|--selection
a dictionary switched and the clipboard|--dictionary uk --clipboard|--reload|--clipboard
a dictionary in use|--dictionary uk|sender:--activate
a dictionary switched|--dictionary ru|sender:--reload|--activate
EOF

# Through a link from another folder, as from a folder on PATH, the launcher still finds the
# program and the dictionaries beside itself.
mkdir -p "$scratch/links"
ln -s "$prefix/bin/vombra" "$scratch/links/vombra"
rm -f "$scratch/call"
out=$(cd "$scratch" && env -i PATH="$PATH" HOME="$home" DISPLAY=:none \
    VOMBRA_TEST_CALL="$scratch/call" links/vombra word 2>&1)
status=$?
read_call "$scratch/call"
expect_call "through a link" "sender:--lookup|word"

# Later starts keep the user's dictionary and history, whatever the language.
printf 'OLD\r\n' >"$home/.local/share/vombra/CFiles/history.trv"
run LANG=uk_UA.UTF-8 --
expect_call "second start" "sender:--activate"
[ "$(user_dictionary)" = "A-ru" ] || fail "a second start replaced the dictionary: $(user_dictionary)"

run LANG=uk_UA.UTF-8 -- --list-dictionaries
[ "$status" -eq 0 ] && [ "$call" = "not started" ] || fail "--list-dictionaries: $status, $call"
[ "$out" = "$(printf '  bg  -  2 headwords\n  en  -  2 headwords\n* ru  ru_RU  2 headwords\n  uk  uk  2 headwords')" ] ||
    fail "--list-dictionaries printed: $out"

# A pair in use without its language record, as an earlier version copied it, is switched
# again, so that the record comes with it.
rm "$home/.local/share/vombra/Synonyms/Synonyms.lang"
run -- --dictionary ru
expect_call "--dictionary ru without its record" "sender:--reload|--activate"
expect_language_record "--dictionary ru without its record" ru

# --dictionary replaces the pair, keeps the history, leaves nothing behind and starts.
run LANG=uk_UA.UTF-8 -- --dictionary bg
expect_call "--dictionary bg" "sender:--reload|--activate"
[ "$(user_dictionary)" = "A-bg" ] || fail "--dictionary bg left $(user_dictionary)"
expect_language_record "--dictionary bg" bg
cmp -s "$prefix/share/vombra/dictionaries/bg/Synonyms.uvs" \
    "$home/.local/share/vombra/Synonyms/Synonyms.uvs" || fail "--dictionary bg: entries not replaced"
[ "$(cat "$home/.local/share/vombra/CFiles/history.trv")" = "$(printf 'OLD\r')" ] ||
    fail "--dictionary changed the history"
leftovers=$(find "$home/.local/share/vombra" -mindepth 1 -maxdepth 1 -name '.*')
[ -z "$leftovers" ] || fail "--dictionary left $leftovers"
run -- --dictionary=en --list-dictionaries
[ "$(user_dictionary)" = "A-en" ] && grep -qx '\* en  -  2 headwords' <<<"$out" ||
    fail "--dictionary=en --list-dictionaries: $(user_dictionary), $out"
expect_language_record "--dictionary=en" en

# XDG_DATA_HOME moves the working folder.
run XDG_DATA_HOME="$scratch/data" LANG=uk_UA.UTF-8 --
expect_call "XDG_DATA_HOME" "sender:--activate"
[ "$(head -n 1 "$scratch/data/vombra/Synonyms/Synonyms.ogl" | tr -d '\r')" = "A-uk" ] ||
    fail "XDG_DATA_HOME: no Ukrainian dictionary in $scratch/data/vombra"

# A relative XDG_DATA_HOME is ignored, as the XDG rules say: the folder stays
# ~/.local/share/vombra wherever the launcher starts.
rm -f "$scratch/call"
out=$(cd "$scratch" && env -i PATH="$PATH" HOME="$home" DISPLAY=:none XDG_DATA_HOME=relative \
    VOMBRA_TEST_CALL="$scratch/call" "$prefix/bin/vombra" 2>&1)
status=$?
read_call "$scratch/call"
expect_call "a relative XDG_DATA_HOME" "sender:--activate"
grep -qx "folder=$home/.local/share/vombra" <<<"$call" ||
    fail "a relative XDG_DATA_HOME: the program started elsewhere: $call"
[ ! -e "$scratch/relative" ] || fail "a relative XDG_DATA_HOME made $scratch/relative"

# Two first starts at the same moment: the one that loses the race to make Synonyms/ uses the
# winner's, and both start the program with their words.
for pair in 1 2 3 4 5 6; do
    rm -rf "$home"
    mkdir -p "$home"
    for side in a b; do
        env -i PATH="$PATH" HOME="$home" DISPLAY=:none LANG=bg_BG.UTF-8 \
            VOMBRA_TEST_CALL="$scratch/call-$side" "$prefix/bin/vombra" "word-$side" \
            >"$scratch/out-$side" 2>&1 &
    done
    wait %1
    status_a=$?
    wait %2
    status_b=$?
    for side in a b; do
        status=$status_a
        [ $side = b ] && status=$status_b
        out=$(cat "$scratch/out-$side")
        read_call "$scratch/call-$side"
        expect_call "first starts at once, pair $pair, start $side" "sender:--lookup|word-$side"
    done
    [ "$(user_dictionary)" = "A-bg" ] || fail "first starts at once, pair $pair: $(user_dictionary)"
    leftovers=$(find "$home/.local/share/vombra" -mindepth 1 -maxdepth 1 -name '.*')
    [ -z "$leftovers" ] || fail "first starts at once, pair $pair, left $leftovers"
done

run -- --help
[ "$status" -eq 0 ] && grep -q -- "--selection" <<<"$out" || fail "--help: $out"
run -- --version
[ "$status" -eq 0 ] && grep -Eq '^vombra [0-9]' <<<"$out" || fail "--version: $out"

# Bad inputs: the exit code, the message, the program not started and the user's files kept.
# Each case starts from a working folder holding the Russian pair and a history.
plain_file="$scratch/plain-file"
echo "not a folder" >"$plain_file"
while IFS='|' read -r case setup environment arguments code message; do
    rm -rf "$home"
    mkdir -p "$home/.local/share/vombra/CFiles"
    cp -r "$prefix/share/vombra/dictionaries/ru" "$home/.local/share/vombra/Synonyms"
    printf 'OLD\r\n' >"$home/.local/share/vombra/CFiles/history.trv"
    eval "$setup"
    before=$(cd "$home" && find . -type f -exec md5sum {} + | sort)
    eval "set -- $arguments"
    # shellcheck disable=SC2086
    run $environment -- "$@"
    after=$(cd "$home" && find . -type f -exec md5sum {} + | sort)
    [ "$status" -eq "$code" ] || fail "$case: exit code $status, expected $code: $out"
    grep -q -- "$message" <<<"$out" || fail "$case: message '$out' lacks '$message'"
    [ "$call" = "not started" ] || fail "$case: the program was started"
    [ "$before" = "$after" ] || fail "$case: the user's files changed"
done <<EOF
unknown option|||--bogus|2|unknown option --bogus
unknown short option|||-x|2|unknown option -x
unknown dictionary|||--dictionary xx|2|no dictionary 'xx' is installed; installed: bg en ru uk
dictionary without a code|||--dictionary|2|--dictionary needs a code
an empty code|||--dictionary ''|2|no dictionary '' is installed; installed: bg en ru uk
an empty code after =|||--dictionary=|2|no dictionary '' is installed; installed: bg en ru uk
a path for a code|||--dictionary ../dictionaries/ru|2|no dictionary '../dictionaries/ru' is installed
words and the selection|||--selection word|2|give words or --selection, not both
words and --list-dictionaries|||--list-dictionaries word|2|looks nothing up
no display|:|DISPLAY=|word|1|no display
Synonyms is a file|rm -r "\$home/.local/share/vombra/Synonyms"; echo mine >"\$home/.local/share/vombra/Synonyms"|||1|Synonyms is not a folder
CFiles is a file|rm -r "\$home/.local/share/vombra/CFiles"; echo mine >"\$home/.local/share/vombra/CFiles"|||1|CFiles is not a folder
data folder under a file|:|XDG_DATA_HOME=$plain_file/data||1|cannot make the folder $plain_file/data/vombra
data folder is a file|rm -r "\$home/.local/share/vombra"; echo mine >"\$home/.local/share/vombra"|||1|vombra is not a folder
no HOME and no XDG_DATA_HOME|:|HOME=||1|neither HOME nor an absolute XDG_DATA_HOME is set
no HOME and a relative XDG_DATA_HOME|:|HOME= XDG_DATA_HOME=data||1|neither HOME nor an absolute XDG_DATA_HOME is set
EOF

# A program or a sender that is missing: a clear message, not the shell's.
for file in Vombra vombra-send; do
    mv "$prefix/libexec/vombra/$file" "$scratch/$file.away"
    run --
    [ "$status" -eq 1 ] && grep -q "vombra/$file is missing: reinstall Vombra" <<<"$out" ||
        fail "missing $file: $status, $out"
    mv "$scratch/$file.away" "$prefix/libexec/vombra/$file"
done

finish "launcher test"
