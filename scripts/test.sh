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

export QT_QPA_PLATFORM=offscreen
# strndup is not checked: with strict string checks the checker reads the source up to its NUL, and the
# MariaDB ODBC driver rightly hands strndup a buffer without one, which at a mapping's end crashed a test.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_strndup=0:detect_stack_use_after_return=1:suppressions=$root/scripts/asan.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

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
