#!/usr/bin/env bash
# Builds Vombra and runs every test: the core (also under AddressSanitizer and
# UndefinedBehaviorSanitizer), the fuzz targets, the importer, the toolkit, the windows
# on Qt's offscreen platform, the real program under Xvfb, and the installation: the launcher,
# the installed tree, the Debian package and the unpacked package's program. The benchmarks
# are built too (the preset turns them on), so that they keep compiling. Then the tests of the
# program's end and of the entry pane once more, with every target built under
# UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"

scripts/setup
cmake --preset test
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j 2

cmake --preset sanitized
cmake --build build-sanitized -j "$(nproc)" --target program_end_test toolkit_webbrowser_qtest
UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-sanitized --output-on-failure \
    -R '^(program_end_test|toolkit_webbrowser_qtest)$'
