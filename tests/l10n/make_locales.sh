#!/usr/bin/env bash
# Makes the locales that the language tests use in a folder of their own, without root, so
# that a fresh machine runs them: LOCPATH=FOLDER makes them available to a process.
#   make_locales.sh FOLDER
set -euo pipefail
folder=$1
mkdir -p "$folder"
for locale in ru_RU uk_UA bg_BG en_US de_DE; do
    [ -e "$folder/$locale.UTF-8/LC_MESSAGES" ] && continue
    # localedef answers 1 for warnings about the locale sources that do not stop it.
    localedef --no-archive -i "$locale" -f UTF-8 "$folder/$locale.UTF-8" || [ $? -eq 1 ]
    [ -e "$folder/$locale.UTF-8/LC_MESSAGES" ] || { echo "localedef made no $locale.UTF-8" >&2; exit 1; }
done
