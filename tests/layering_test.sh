#!/usr/bin/env bash
# Fails when a production file includes a folder that its layer may not use: includes point
# down only (docs/architecture.md), and the core and the grid's rules include no Qt.
# Usage: layering_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# Each folder, and the folders of the project it may include.
declare -A allowed=(
    [dictionary]="dictionary"
    [page]="page dictionary"
    [toolkit]="toolkit page dictionary"
    [wbpopup]="wbpopup toolkit page dictionary"
    [about]="about toolkit page dictionary resources"
    [mainform]="mainform about toolkit page dictionary resources"
    [lookup]="lookup toolkit page dictionary"
    [resources]="resources"
    [tools/mkdict]="tools/mkdict dictionary"
    [tools/artwork]="tools/artwork"
)

failures=0
for folder in "${!allowed[@]}"; do
    while IFS=: read -r file line include; do
        target=$(sed -E 's|#include "(.*)/[^/]*"|\1|' <<<"$include")
        if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
            echo "$file:$line: $folder may not include $target" >&2
            failures=$((failures + 1))
        fi
    done < <(grep -rnE '^#include "[^"]+/[^"/]+"' "$folder" --include='*.cpp' --include='*.h' || true)
done

while IFS= read -r qt; do
    echo "$qt: the platform-free core includes Qt" >&2
    failures=$((failures + 1))
done < <(grep -rnE '^#include <Q' dictionary toolkit/gridmodel.h toolkit/gridmodel.cpp || true)

if ((failures > 0)); then
    echo "$failures include(s) against the layering" >&2
    exit 1
fi
echo "every include follows the layering"
