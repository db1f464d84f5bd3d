#!/usr/bin/env bash
# Checks that every program of bench/ and fuzz/ runs in folders and hives of its own, as the tests do: in
# their CMakeLists.txt each add_executable stands in a function whose body links morv_private_run, and
# that object library's source (testsupport/PrivateRun.cpp) makes a TempEnvironment. A benchmark run by
# hand as root otherwise writes the machine's shared data and hives.
#
# Usage: check-private-run.sh [tree]   (default: the tree this script lies in)
# Prints "file:line: why" for each program made otherwise and fails when there is one.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
status=0

for list in bench/CMakeLists.txt fuzz/CMakeLists.txt; do
    [ -f "$root/$list" ] || continue
    awk -v list="$list" '
        # Inside a function, its add_executable lines wait for the end of the body.
        /^[[:space:]]*function[[:space:]]*\(/ { inside = 1; private = 0; count = 0; next }
        inside && /morv_private_run/ { private = 1 }
        /^[[:space:]]*add_executable[[:space:]]*\(/ {
            if (inside) {
                waiting[++count] = FNR ": " $0
            } else {
                print list ":" FNR ": " $0 ": a program made without the private folders (morv_private_run)"
                failed = 1
            }
        }
        /^[[:space:]]*endfunction[[:space:]]*\(/ {
            if (!private)
                for (i = 1; i <= count; ++i) {
                    print list ":" waiting[i] ": its function does not link the private folders (morv_private_run)"
                    failed = 1
                }
            inside = 0
        }
        END { exit failed }
    ' "$root/$list" || status=1
done

source=testsupport/PrivateRun.cpp
if ! grep -Eq '^(const )?TempEnvironment [A-Za-z]+;' "$root/$source" 2>/dev/null; then
    echo "$source: makes no TempEnvironment: the benchmarks and fuzz targets run in the machine's folders"
    status=1
fi
if ! grep -Eq 'add_library\(morv_private_run OBJECT PrivateRun\.cpp' "$root/testsupport/CMakeLists.txt" 2>/dev/null; then
    echo "testsupport/CMakeLists.txt: morv_private_run is not the object library of PrivateRun.cpp"
    status=1
fi
exit $status
