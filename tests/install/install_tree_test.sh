#!/usr/bin/env bash
# Installs the build into a DESTDIR under /usr and checks the tree: every file an installation
# needs, programs that load only what they need, valid desktop entry and AppStream metadata,
# manual pages that render without warnings, and a launcher that finds the program and the
# dictionaries from where it lies.
#   install_tree_test.sh BUILD_DIRECTORY APPLICATION_ID
set -uo pipefail
build=$1
id=$2

destination=$(mktemp -d)
trap 'rm -rf "$destination"' EXIT
if ! DESTDIR="$destination" cmake --install "$build" --prefix /usr >"$destination.log" 2>&1; then
    cat "$destination.log"
    rm -f "$destination.log"
    exit 1
fi
rm -f "$destination.log"
usr="$destination/usr"

source "$(dirname "$0")/../support/testlib.sh"

expected="bin/vombra
bin/vombra-mkdict
libexec/vombra/Vombra
libexec/vombra/vombra-send
share/applications/$id.desktop
share/doc/vombra/changelog.gz
share/doc/vombra/copyright
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/locale/bg/LC_MESSAGES/vombra.mo
share/locale/ru/LC_MESSAGES/vombra.mo
share/locale/uk/LC_MESSAGES/vombra.mo
share/man/man1/vombra-mkdict.1.gz
share/man/man1/vombra.1.gz
share/man/ru/man1/vombra.1.gz
share/metainfo/$id.metainfo.xml
share/vombra/dictionaries/bg/Synonyms.lang
share/vombra/dictionaries/bg/Synonyms.ogl
share/vombra/dictionaries/bg/Synonyms.uvs
share/vombra/dictionaries/en/Synonyms.lang
share/vombra/dictionaries/en/Synonyms.ogl
share/vombra/dictionaries/en/Synonyms.uvs
share/vombra/dictionaries/ru/Synonyms.lang
share/vombra/dictionaries/ru/Synonyms.ogl
share/vombra/dictionaries/ru/Synonyms.uvs
share/vombra/dictionaries/uk/Synonyms.lang
share/vombra/dictionaries/uk/Synonyms.ogl
share/vombra/dictionaries/uk/Synonyms.uvs"
installed=$(cd "$usr" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$(printf '%s\n' "$expected" | LC_ALL=C sort)" ] ||
    fail "installed files differ from the expected ones:
$(diff <(printf '%s\n' "$expected" | LC_ALL=C sort) <(printf '%s\n' "$installed"))"
for program in bin/vombra bin/vombra-mkdict libexec/vombra/Vombra libexec/vombra/vombra-send; do
    [ -x "$usr/$program" ] || fail "$program is not executable"
done
# A later start costs little: the sender loads no Qt, and nothing loads Qt Network.
needed=$(readelf -d "$usr/libexec/vombra/vombra-send" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
! grep -qi qt <<<"$needed" || fail "vombra-send needs Qt: $(paste -sd ' ' <<<"$needed")"
for program in libexec/vombra/Vombra libexec/vombra/vombra-send bin/vombra-mkdict; do
    ! readelf -d "$usr/$program" | grep -q 'libQt6Network' || fail "$program needs Qt Network"
done
for code in ru uk bg en; do
    [ "$(wc -l <"$usr/share/vombra/dictionaries/$code/Synonyms.ogl")" -gt 10000 ] ||
        fail "the $code dictionary has too few headwords"
done

desktop="$usr/share/applications/$id.desktop"
output=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$output" ] ||
    fail "desktop-file-validate: $output"
grep -qx 'Exec=vombra' "$desktop" && grep -qx 'Exec=vombra --selection' "$desktop" &&
    grep -qx "Icon=$id" "$desktop" || fail "the desktop entry lacks its Exec or Icon lines"
output=$(appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $output"
for page in man1/vombra man1/vombra-mkdict ru/man1/vombra; do
    warnings=$(MANWIDTH=80 man --warnings -l "$usr/share/man/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page: $warnings"
done
# man -L ru finds the Russian page where the pages are installed.
russian=$(MANPATH="$usr/share/man" MANWIDTH=80 man -L ru vombra 2>/dev/null)
grep -q 'словарь синонимов' <<<"$russian" || fail "man -L ru vombra shows no Russian page"
page=$(MANWIDTH=80 man -l "$usr/share/man/man1/vombra.1.gz" 2>/dev/null)
for option in --selection --clipboard --dictionary --list-dictionaries WORD; do
    grep -q -- "$option" <<<"$page" || fail "man vombra does not document $option"
done
for stanza in 'License: Expat' 'dictionaries/ru/\*' 'dictionaries/uk/\*' 'dictionaries/bg/\*' \
    'dictionaries/en/\*' 'Copyright (c) 2026 the Vombra authors'; do
    grep -q "$stanza" "$usr/share/doc/vombra/copyright" || fail "the copyright file lacks $stanza"
done

# The launcher works from where it lies: no display, yet it lists the installed dictionaries.
listing=$(env -i PATH="$PATH" HOME="$destination/home" "$usr/bin/vombra" --list-dictionaries 2>&1)
[ "$(printf '%s\n' "$listing" | awk '{print $1, $2}' | paste -sd ' ')" = \
    "bg bg_BG en en_US ru ru_RU uk uk_UA" ] || fail "the installed launcher lists: $listing"

finish "install tree test"
