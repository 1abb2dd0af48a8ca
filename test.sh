#!/usr/bin/env bash
# Builds Vombra and runs every test: the core (also under AddressSanitizer and
# UndefinedBehaviorSanitizer), the fuzz targets, the importer, the toolkit, the windows
# on Qt's offscreen platform, the real program under Xvfb, and the installation: the launcher,
# the installed tree, the Debian package and the unpacked package's program. The benchmarks
# are built too (the preset turns them on), so that they keep compiling.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"

scripts/setup
cmake --preset test
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j 2
