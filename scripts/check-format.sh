#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what clang-format makes of it with the project's
# .clang-format, and names the files. `clang-format -i FILE` brings one in line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

report=$(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' |
  xargs -0 -n 40 -P "$(nproc)" clang-format --style=file --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)

if [ -n "$report" ]; then
  echo "Not formatted as .clang-format asks (clang-format -i <file>):" >&2
  sed 's/^/  /' <<<"$report" >&2
  exit 1
fi
