# The Debian package, made by CPack (scripts/make-deb, or `cpack -G DEB` in a build folder):
# vombra_<version>_<arch>.deb with Depends computed by dpkg-shlibdeps.

# The copyright file in Debian's machine-readable form (the project's licence and the
# bundled dictionaries'), and the changelog, compressed as Debian wants it.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(vombra_changelog ${CMAKE_BINARY_DIR}/packaging/changelog)
add_custom_command(
    OUTPUT ${vombra_changelog}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/changelog ${vombra_changelog}
    COMMAND ${VOMBRA_GZIP} -9nf ${vombra_changelog}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
    VERBATIM)
add_custom_target(vombra_changelog ALL DEPENDS ${vombra_changelog}.gz)
install(FILES ${vombra_changelog}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vombra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vombra authors")
set(CPACK_PACKAGE_CONTACT "The Vombra authors <dev@vombra.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dictionary of synonyms")
set(CPACK_PACKAGE_DESCRIPTION
    "Vombra looks up words of nearly the same meaning. One window shows the
list of every headword beside the entry of the selected one. Typing the
first letters of a word selects the first headword that begins with them;
double-clicking a word inside an entry looks that word up in turn, and a
history keeps the words you came from. Words can also be looked up from
any program, on the command line or through a key bound to the selected
text.
.
The package comes with Russian, Ukrainian, Bulgarian and English
dictionaries, converted from the thesauri that Debian ships; on the first
start each user gets the one of their language. vombra-mkdict converts any
MyThes thesaurus.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vombra)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian's own file name: vombra_1.0_amd64.deb.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vombra.example/)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Hunspell dictionaries give the dictionary forms of words handed over from other programs;
# qt6-wayland runs the window natively on Wayland, and wl-clipboard's wl-paste reads the
# clipboard there for a later start. Qt's translations give its own texts (the message box's
# buttons, the line edit's menu) in the user's language, and gettext-base the launcher's.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-liberation2, hunspell-ru, hunspell-uk, hunspell-bg, hunspell-en-us, qt6-wayland, wl-clipboard, qt6-translations-l10n, gettext-base")

include(CPack)
