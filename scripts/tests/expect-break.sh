# Sourced by the checks' self-tests, which set $check (the check script) and $work (whose tree/ is the
# copy under test) and count $failures.
# expect <name> <text the output must hold>: runs the check on the copy, which must fail with that text.
expect() {
    local name=$1 wanted=$2 output status=0
    output=$(bash "$check" "$work/tree" 2>&1) || status=$?
    if [ "$status" != 1 ]; then
        echo "FAIL $name: the check answered $status instead of 1"
        failures=$((failures + 1))
    elif ! grep -qF -- "$wanted" <<<"$output"; then
        echo "FAIL $name: the output lacks: $wanted"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}
