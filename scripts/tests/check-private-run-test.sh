#!/usr/bin/env bash
# The private-folder check against copies of bench/, fuzz/ and testsupport/, each with one deliberate
# break: the check must fail and name it. Usage: check-private-run-test.sh <source tree>
set -euo pipefail
source_tree=$(cd "$1" && pwd)
check="$source_tree/scripts/check-private-run.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0

fresh_copy() {
    rm -rf "$work/tree"
    mkdir "$work/tree"
    for folder in bench fuzz testsupport; do
        cp -r "$source_tree/$folder" "$work/tree/"
    done
}

source "$(dirname "${BASH_SOURCE[0]}")/expect-break.sh"

fresh_copy
if ! bash "$check" "$work/tree" >/dev/null; then
    echo "FAIL the unchanged copy does not pass"
    exit 1
fi

fresh_copy
printf '%s\n' 'add_executable(plain_bench PlainBench.cpp)' >>"$work/tree/bench/CMakeLists.txt"
line=$(wc -l <"$work/tree/bench/CMakeLists.txt" | tr -d ' ')
expect "a benchmark made by add_executable alone" \
    "bench/CMakeLists.txt:$line: add_executable(plain_bench PlainBench.cpp): a program made without the private folders"

fresh_copy
sed -i 's/ PRIVATE morv_private_run / PRIVATE /' "$work/tree/fuzz/CMakeLists.txt"
expect "the fuzz targets' function without the private folders" \
    "add_executable(\${name} \${ARG_SOURCES}): its function does not link the private folders"

fresh_copy
sed -i 's/^const TempEnvironment Environment;$//' "$work/tree/testsupport/PrivateRun.cpp"
expect "the private folders' source that makes none" "testsupport/PrivateRun.cpp: makes no TempEnvironment"

fresh_copy
sed -i 's/add_library(morv_private_run OBJECT PrivateRun.cpp/add_library(morv_private_run OBJECT/' \
    "$work/tree/testsupport/CMakeLists.txt"
expect "the object library without its source" "morv_private_run is not the object library of PrivateRun.cpp"

[ "$failures" = 0 ]
