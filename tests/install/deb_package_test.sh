#!/usr/bin/env bash
# Makes the Debian package from the build with CPack and checks it: Debian's file name, the
# control fields (Depends computed from the libraries), the file list, lintian without errors.
# Unpacks it into UNPACKED_FOLDER for the tests that run it.
#   deb_package_test.sh BUILD_DIRECTORY UNPACKED_FOLDER
set -uo pipefail
build=$1
unpacked=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$unpacked"

source "$(dirname "$0")/../support/testlib.sh"

if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
architecture=$(dpkg --print-architecture)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
package="$work/vombra_${version}_${architecture}.deb"
if [ ! -f "$package" ]; then
    echo "FAIL: no ${package##*/}; CPack wrote:"
    ls "$work"
    exit 1
fi
echo "package: ${package##*/}, $(stat -c %s "$package") bytes"

field() {
    dpkg-deb --field "$package" "$1"
}
[ "$(field Package)" = vombra ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = text ] || fail "Section: $(field Section)"
depends=$(field Depends)
for library in liblitehtml0 libqt6widgets6 libicu libstdc++6 libc6; do
    grep -q "$library[^,]* (>= " <<<"$depends" || fail "Depends lacks a versioned $library: $depends"
done
# Hunspell's library package carries its version in its name.
grep -q "libhunspell-" <<<"$depends" || fail "Depends lacks libhunspell: $depends"
# Nothing beyond Qt Widgets, ICU, litehtml and Hunspell (and the C and C++ run-time): Qt
# Network would bring TLS, Kerberos and proxy libraries. The X protocol library that the
# window speaks the startup notification with is one Qt's own X11 platform needs already.
others=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' |
    grep -Evx 'libqt6widgets6|libqt6gui6|libqt6core6|libicu[0-9]+|liblitehtml[0-9]+|libhunspell-[0-9.-]+|libgumbo[0-9]+|libstdc\+\+6|libc6|libgcc-s1|libxcb1' || true)
[ -z "$others" ] || fail "Depends names more than Qt Widgets, ICU, litehtml and Hunspell: $others"
if grep -q "libxcb1" <<<"$depends"; then
    dpkg-query -W -f='${Depends}' libqt6gui6 | tr ',' '\n' | grep -q "^ *libxcb1\b" ||
        fail "Depends names libxcb1, which libqt6gui6 does not bring"
fi
recommends=$(field Recommends)
for recommended in hunspell-ru hunspell-uk hunspell-bg hunspell-en-us qt6-wayland wl-clipboard \
    qt6-translations-l10n gettext-base; do
    grep -q "$recommended" <<<"$recommends" || fail "Recommends lacks $recommended: $recommends"
done
description=$(field Description)
[ "$(head -n 1 <<<"$description")" = "dictionary of synonyms" ] ||
    fail "short description: $(head -n 1 <<<"$description")"
[ "$(wc -l <<<"$description")" -ge 5 ] || fail "no long description: $description"

listing=$(dpkg-deb --contents "$package")
for path in ./usr/bin/vombra ./usr/bin/vombra-mkdict ./usr/libexec/vombra/Vombra \
    ./usr/libexec/vombra/vombra-send \
    ./usr/share/applications/example.vombra.Vombra.desktop \
    ./usr/share/metainfo/example.vombra.Vombra.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/example.vombra.Vombra.png \
    ./usr/share/man/man1/vombra.1.gz ./usr/share/man/man1/vombra-mkdict.1.gz \
    ./usr/share/man/ru/man1/vombra.1.gz ./usr/share/locale/{ru,uk,bg}/LC_MESSAGES/vombra.mo \
    ./usr/share/doc/vombra/copyright ./usr/share/doc/vombra/changelog.gz \
    ./usr/share/vombra/dictionaries/{ru,uk,bg,en}/Synonyms.{ogl,uvs,lang}; do
    grep -q " $path\$" <<<"$listing" || fail "the package lacks $path"
done
outside=$(awk '{print $6}' <<<"$listing" | grep -v '^\./usr/' | grep -vx '\./' || true)
[ -z "$outside" ] || fail "the package installs outside /usr: $outside"
owners=$(awk '{print $2}' <<<"$listing" | sort -u)
[ "$owners" = "root/root" ] || fail "files owned by $owners"

lintian --fail-on error --tag-display-limit 0 "$package" >"$work/lintian.log" 2>&1
lintian_status=$?
grep -v '^running with root privileges' "$work/lintian.log"
[ "$lintian_status" -eq 0 ] || fail "lintian found errors (exit code $lintian_status)"
! grep -q '^E:' "$work/lintian.log" || fail "lintian reports errors"

dpkg-deb --extract "$package" "$unpacked" || fail "the package does not unpack"

finish "deb package test"
