# Shared by the command-line test scripts: `check NAME EXPECTED ACTUAL` counts a pass or prints
# the difference; `finish` prints the tally and fails the script when anything failed.
failures=0
passes=0

check() {
    if [ "$2" == "$3" ]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
    fi
}

finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
}
