#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MORV_BUILD:-$root/build}"

bash "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target Morvellant ZelClient
# The template processor's class is created through its registration, as installed: in the machine hive,
# or in the user's own hive where this user may not change the machine's.
"$build/program/ZelClient" --register >/dev/null
exec "$build/program/Morvellant" "$@"
