#!/usr/bin/env bash
# How long `orvane` takes to start, run a small command and exit, against a minimal C program
# that only prints a line (the floor any process pays for exec, the dynamic loader and exit), run
# alternately in one script. A light command should cost a few milliseconds more than that
# floor; a command that runs in a helper executable pays for one more exec and for the libraries
# that command needs. A second peer, a minimal C++ program linked as `orvane` is (statically: the
# C library, the C++ runtime and zlib, which the share commands use, all linked in), shows what
# start costs with those libraries but none of orvane's own work. Each row is the median of RUNS
# runs, stdout and stderr to /dev/null: the wall time from fork to the end of wait, and the
# processor time the process used (user and system), which a busy machine inflates far less than
# the wall time.
#   bench/cli_start.sh [ORVANE_BINARY] [RUNS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
orvane=$(realpath "${1:-build/release/tools/orvane/orvane}")
runs=${2:-41}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The peers, and the timer of lib/exec_timer.c, which measures a command from fork to the end of
# wait in one process.
printf '#include <stdio.h>\nint main(void) { puts("{}"); return 0; }\n' > "$tmp/minimal.c"
printf '#include <iostream>\nint main() { std::cout << "{}\\n"; }\n' > "$tmp/minimal.cpp"
cc -O2 -o "$tmp/minimal" "$tmp/minimal.c"
c++ -O2 -o "$tmp/minimal-cxx" "$tmp/minimal.cpp" -static -Wl,--whole-archive -lz \
    -Wl,--no-whole-archive
cc -O2 -o "$tmp/timer" bench/lib/exec_timer.c
printf '{"kind":"defenseArena","title":"Bench","presetID":"Bench","schemaVersion":1,"parameters":{},"flags":{},"nodes":[]}' \
    > "$tmp/rig.json"
code=$("$orvane" share encode "$tmp/rig.json" | sed -n 's/.*"shareCode":"\([^"]*\)".*/\1/p')

rows=("minimal C program (puts and exit)|$tmp/minimal"
      "minimal C++ program, linked as orvane|$tmp/minimal-cxx"
      "orvane seed today|$orvane seed today"
      "orvane seed hash|$orvane seed hash a b"
      "orvane share decode (one short code)|$orvane share decode $code"
      "orvane --help|$orvane --help"
      "orvane workspace --help (in orvane-workspace)|$orvane workspace --help"
      "orvane sky --help (runs in orvane-sky)|$orvane sky --help"
      "orvane reel --help (runs in orvane-reel)|$orvane reel --help")
declare -A wall cpu
for ((i = 0; i < runs; i++)); do
    for row in "${rows[@]}"; do
        # shellcheck disable=SC2086
        read -r w c < <("$tmp/timer" ${row#*|})
        wall[$row]+="$w "
        cpu[$row]+="$c "
    done
done
source "$(dirname "${BASH_SOURCE[0]}")/lib/timing.sh"
floor=$(printf '%s' "${wall[${rows[0]}]}" | median)
cpuFloor=$(printf '%s' "${cpu[${rows[0]}]}" | median)
printf '%-44s %9s %12s %9s %12s\n' "median of $runs runs, alternating" "wall ms" "/ minimal C" \
    "cpu ms" "/ minimal C"
for row in "${rows[@]}"; do
    w=$(printf '%s' "${wall[$row]}" | median)
    c=$(printf '%s' "${cpu[$row]}" | median)
    printf '%-44s %9.2f %12.2f %9.2f %12.2f\n' "${row%%|*}" "$w" \
        "$(awk -v a="$w" -v b="$floor" 'BEGIN {print a / b}')" "$c" \
        "$(awk -v a="$c" -v b="$cpuFloor" 'BEGIN {print (b > 0 ? a / b : 0)}')"
done
