#!/usr/bin/env bash
# Fails when a user-visible text has no finished translation in one of the languages: the
# texts are extracted from the sources afresh (as update_translations and update_po do) and
# compared with the .ts and .po files, so a new text that nobody extracted fails too.
#   completeness_test.sh SOURCE_FOLDER LUPDATE QT_SOURCES...
set -uo pipefail
source_folder=$1
lupdate=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source "$(dirname "$0")/../support/testlib.sh"

for ts in "$source_folder"/translations/vombra_*.ts; do
    cp "$ts" "$scratch/current.ts"
    "$lupdate" -silent -no-obsolete -locations none -I "$source_folder" "$@" -ts "$scratch/current.ts" ||
        fail "lupdate failed on $ts"
    unfinished=$(grep -B2 'type="unfinished"' "$scratch/current.ts" | grep -o '<source>.*' )
    [ -z "$unfinished" ] || fail "${ts##*/}: unfinished or missing: $unfinished"
done

(cd "$source_folder" && po/extract-messages.sh "$scratch/vombra.pot") ||
    fail "the messages could not be extracted"
for po in "$source_folder"/po/*.po; do
    # msgcmp takes untranslated and fuzzy entries for missing ones.
    output=$(msgcmp "$po" "$scratch/vombra.pot" 2>&1) || fail "${po##*/}: $output"
    output=$(msgfmt --check -o /dev/null "$po" 2>&1) || fail "${po##*/}: $output"
    # Every translation takes the printf arguments of its text in their order, the launcher's
    # (which msgfmt does not check) too.
    output=$(msgexec -i "$po" sh -c '
        [ "$MSGEXEC_MSGID" ] || exit 0
        directives() { printf "%s" "$1" | grep -o "%[-0-9.]*[a-z]*" | tr "\n" " "; }
        [ "$(directives "$MSGEXEC_MSGID")" = "$(directives "$(cat)")" ] ||
            echo "arguments differ: $MSGEXEC_MSGID"' 2>&1)
    [ -z "$output" ] || fail "${po##*/}: $output"
done
finish "translation completeness test"
