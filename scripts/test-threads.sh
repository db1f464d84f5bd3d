#!/usr/bin/env bash
# Builds the test programs of the box layer's and the measurement's threads with ThreadSanitizer and runs
# them: a race that the sanitizer reports in project code fails the run. Extra arguments go to ctest (for
# example: -R Slot).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${MORV_TSAN_BUILD:-$root/build-tsan}"
jobs="${MORV_JOBS:-$(nproc)}"

# The folders whose test programs run threads: the ticker, the windows' tasks, the stream and the upload.
folders=(box/service/tests box/simulation/tests box/conversation/tests boxwindows/tests measurement/tests)
targets=(box_service_tests box_simulation_tests box_conversation_tests boxwindows_tests boxsetup_tests
         measurement_tests measurement_upload_tests)

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORV_TESTS=ON -DMORV_TSAN=ON \
      -DMORV_LEAN_BUILD=ON >/dev/null
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
# A report does not stop the program, so that one run shows every race; the program's end status then says
# that there was one, which fails its test. Qt and the system libraries are not built with the sanitizer:
# what they read and write themselves (their own copies, allocations and frees) is not checked, the order
# their locks give is kept; the few reports that remain in them are suppressed as tsan.supp explains.
export TSAN_OPTIONS="halt_on_error=0:exitcode=66:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$root/scripts/tsan.supp"

rc=0
for folder in "${folders[@]}"; do
    dbus-run-session -- ctest --test-dir "$build/$folder" --output-on-failure --parallel "$jobs" --timeout 900 \
        "$@" || rc=1
done
exit "$rc"
