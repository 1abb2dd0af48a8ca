#!/usr/bin/env bash
# A packager's configuration (the preset "packager") looks for neither GoogleTest, Google
# Benchmark nor Qt Test, and has no test or benchmark targets; the benchmarks have an option
# of their own. A plain configuration builds the program alone, with or without the bundled
# dictionaries.
#   packager_configure_test.sh SOURCE_DIRECTORY
set -uo pipefail
source=$1

build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT
source "$(dirname "$0")/../support/testlib.sh"

if ! (cd "$source" && cmake --preset packager -B "$build") >"$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    exit 1
fi
looked_for=$(grep -E '^(GTest_DIR|GTEST_[A-Z_]*|GMOCK_[A-Z_]*|benchmark_DIR|Qt6Test_DIR)[:=]' \
    "$build/CMakeCache.txt")
[ -z "$looked_for" ] || fail "a packager's build looked for test tools: $looked_for"
grep -qx 'VOMBRA_BUILD_BENCHMARKS:BOOL=OFF' "$build/CMakeCache.txt" ||
    fail "the benchmarks are not off by default in a packager's build"
# Test and benchmark targets: *_test(s), *_qtest, *_sanitized, *_bench, *_fuzz, the fuzz project
# fuzz_targets and the benchmarks' programs startup_*.
test_or_bench='(_tests?|_qtest|_sanitized|_bench|_fuzz)$|^fuzz_targets$|^startup_'
targets=$(ninja -C "$build" -t targets all 2>/dev/null | sed 's/:.*//')
for target in Vombra vombra-mkdict dictionaries install; do
    grep -qx "$target" <<<"$targets" || fail "no target $target"
done
unwanted=$(grep -E "$test_or_bench" <<<"$targets" | tr '\n' ' ')
[ -z "$unwanted" ] || fail "a packager's build has test or benchmark targets: $unwanted"

# Asked for, the benchmarks come without the tests.
if cmake -S "$source" -B "$build" -DVOMBRA_BUILD_BENCHMARKS=ON >"$build/configure.log" 2>&1; then
    targets=$(ninja -C "$build" -t targets all 2>/dev/null | sed 's/:.*//')
    # The pattern above finds the benchmarks here, so it can find them in a packager's build.
    grep -qx core_bench <<<"$targets" || fail "VOMBRA_BUILD_BENCHMARKS=ON has no core_bench"
    brought=$(grep -E "$test_or_bench" <<<"$targets" | grep -Ev '_bench$|^startup_' | tr '\n' ' ')
    [ -z "$brought" ] || fail "VOMBRA_BUILD_BENCHMARKS=ON brought the tests: $brought"
else
    cat "$build/configure.log"
    fail "VOMBRA_BUILD_BENCHMARKS=ON does not configure"
fi

# A plain configuration builds the program alone; where the thesauri are missing it builds no
# dictionary instead of stopping.
plain=$(mktemp -d)
trap 'rm -rf "$build" "$plain"' EXIT
if cmake -S "$source" -B "$plain" -G Ninja -DVOMBRA_MYTHES_FOLDER="$plain/no-thesauri" \
    >"$plain/configure.log" 2>&1; then
    targets=$(ninja -C "$plain" -t targets all 2>/dev/null | sed 's/:.*//')
    grep -qx Vombra <<<"$targets" || fail "a plain configuration has no target Vombra"
    unwanted=$(grep -E "$test_or_bench|^dictionary_(ru|uk|bg|en)$" <<<"$targets" | tr '\n' ' ')
    [ -z "$unwanted" ] || fail "a plain configuration has test, benchmark or dictionary targets: $unwanted"
else
    cat "$plain/configure.log"
    fail "a plain configuration without the bundled dictionaries does not configure"
fi

finish "packager configure test"
