#!/usr/bin/env bash
# Builds Vombra and runs every test: the core (also under AddressSanitizer and
# UndefinedBehaviorSanitizer), the fuzz targets, the importer, the toolkit, the windows
# on Qt's offscreen platform and the real program under Xvfb.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"

scripts/setup
cmake --preset test
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j 2
