#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs every test.
# Extra arguments go to ctest (for example: -L foundation).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MORV_TEST_BUILD:-$root/build-tests}"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/check-format.sh"
bash "$root/scripts/check-layers.sh"
bash "$root/scripts/check-private-run.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORV_TESTS=ON -DMORV_SANITIZE=ON -DMORV_LEAN_BUILD=ON >/dev/null
cmake --build "$build" --parallel "${MORV_JOBS:-$(nproc)}"

source "$root/scripts/test-env.sh"

cd "$build"
jobs="${MORV_JOBS:-$(nproc)}"
rc=0
dbus-run-session -- ctest --output-on-failure --parallel "$jobs" --timeout 600 "$@" || rc=$?
# Under heavy load the leak checker's own tracer can crash after a test has passed; such tests get one more run.
if [ "$rc" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" Testing/Temporary/LastTest.log; then
    echo "The leak checker crashed in a test run: the failed tests run once more."
    exec dbus-run-session -- ctest --rerun-failed --output-on-failure --parallel "$jobs" --timeout 600
fi
exit "$rc"
