# The environment every test runs in, sourced by scripts/test.sh and by hand before a single test
# (`source scripts/test-env.sh`): no display, the sanitizers' options and suppressions.
root_of_env=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export QT_QPA_PLATFORM=offscreen
# strndup is not checked: with strict string checks the checker reads the source up to its NUL, and the
# MariaDB ODBC driver rightly hands strndup a buffer without one, which at a mapping's end crashed a test.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_strndup=0:detect_stack_use_after_return=1:suppressions=$root_of_env/scripts/asan.supp"
export LSAN_OPTIONS="suppressions=$root_of_env/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
unset root_of_env
