#!/usr/bin/env bash
# Runs a benchmark program twice, the extra arguments going to it each time: once in a plain process,
# once with the allocator keeping the memory it was given (a long-running desktop program's steady
# state), each run under its heading. glibc 2.36 takes a threshold of 1,000,000,000 bytes for both
# settings; blocks up to that size then stay in the process when freed.
#   bench/both-allocators.sh build-release/bench/measurement_bench --benchmark_filter=Qzdx
set -euo pipefail
if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
echo "== plain"
"$@"
echo "== steady"
GLIBC_TUNABLES=glibc.malloc.trim_threshold=1000000000:glibc.malloc.mmap_threshold=1000000000 "$@"
