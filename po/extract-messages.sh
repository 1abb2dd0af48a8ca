#!/bin/sh
# Extracts the catalogue's texts from the sources into TEMPLATE (run in the source folder):
# the C++ code's Translate and TranslatePlural, the launcher's translate, translate_plural,
# fail and usage_error.
#   po/extract-messages.sh TEMPLATE
set -eu
template=$1
common="--from-code=UTF-8 --package-name=Vombra --add-comments=Translators: --add-location=file"
# shellcheck disable=SC2086 # the common options are words
xgettext $common --output="$template" --language=C++ --keyword \
    --keyword=Translate --keyword=TranslatePlural:1,2 \
    dictionary/errors.cpp \
    lookup/handover.cpp lookup/lookuptext.cpp lookup/privatefolder.cpp lookup/sender.cpp \
    lookup/singlewindow.cpp lookup/startlock.cpp lookup/windowpath.cpp \
    toolkit/gridmodel.cpp \
    tools/mkdict/dictionarywriter.cpp tools/mkdict/main.cpp tools/mkdict/mkdict.cpp \
    tools/mkdict/thesaurus.cpp
# shellcheck disable=SC2086
xgettext $common --output="$template" --join-existing --language=Shell --keyword \
    --keyword=translate --keyword=translate_plural:1,2 --keyword=fail:2 \
    --keyword=usage_error:1 \
    launcher/vombra.in
