#!/usr/bin/env bash
# LZFSE through `orvane lzfse` against the gzip command line at its default level (-6, DEFLATE
# as zlib's default) and `gzip -d`, whole processes, run alternately in one script, on three
# inputs: source text (C headers of this machine), a JSON replay of timed keyframes, and binary
# code (a shared library). Each row prints the median wall time of both tools, the ratio ours /
# gzip, throughput in MB/s of uncompressed data, and both compressed sizes. Both sides read a
# file from the page cache and write a file (gzip's stdout opened on it as a shell's "> FILE"
# would), each run timed from fork to the end of wait by lib/exec_timer.c. Then the codecs alone, in process, on the same
# inputs: our LZFSE against zlib at its default level (bench/LzfseBench.cpp, built beside the
# command line as orvane_bench_lzfse), with no process start or file I/O on either side.
#   bench/lzfse_vs_gzip.sh [ORVANE_BINARY] [RUNS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
orvane=${1:-build/release/tools/orvane/orvane}
runs=${2:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The first 12.6 MB of the headers in name order (the readers upstream stop early on purpose).
(set +o pipefail; find /usr/include -name '*.h' -type f | LC_ALL=C sort | xargs cat 2>/dev/null |
    head -c 12600000 > "$tmp/source.txt")
awk 'BEGIN {
    srand(11); tags[0] = "strobe"; tags[1] = "haze"; tags[2] = "golden"; tags[3] = "add_sub_stack"
    printf "{\"appID\":\"com.orvane.tarvel3d\",\"dailySeedID\":\"2026-12-15\",\"createdEpochSec\":1797292800,\"keyframes\":["
    for (i = 0; i < 120000; i++) {
        printf "%s{\"tSec\":%.3f,\"actionTag\":\"%s\",\"valueA\":%.4f,\"valueB\":%.2f}", (i ? "," : ""),
            i * 0.016, tags[int(rand() * 4)], rand(), rand() * 100
    }
    printf "]}\n"
}' > "$tmp/replay.json"
cp "$(ldconfig -p | awk '/libQt6Gui.so.6 /{print $NF; exit}')" "$tmp/binary.so"

source "$(dirname "${BASH_SOURCE[0]}")/lib/timing.sh"
cc -O2 -o "$tmp/timer" bench/lib/exec_timer.c
# wallSeconds [--stdout FILE] COMMAND...: the wall time of one run, timed in one process.
wallSeconds() { "$tmp/timer" "$@" | awk '{print $1 / 1000}'; }

printf '%-14s %-11s %9s %9s %7s %10s %10s %11s %11s\n' input work "ours s" "gzip s" ratio \
    "ours MB/s" "gzip MB/s" "ours bytes" "gzip bytes"
for input in source.txt replay.json binary.so; do
    f=$tmp/$input
    size=$(stat -c %s "$f")
    "$orvane" lzfse compress "$f" "$f.lzfse" >/dev/null
    gzip -6 -c "$f" > "$f.gz"
    cOurs=() cGzip=() dOurs=() dGzip=()
    for ((i = 0; i < runs; i++)); do
        cOurs+=("$(wallSeconds "$orvane" lzfse compress "$f" "$tmp/c.lzfse")")
        cGzip+=("$(wallSeconds --stdout "$tmp/c.gz" gzip -6 -c "$f")")
        dOurs+=("$(wallSeconds "$orvane" lzfse decompress "$f.lzfse" "$tmp/d.out")")
        dGzip+=("$(wallSeconds --stdout "$tmp/d.out" gzip -d -c "$f.gz")")
    done
    for work in compress decompress; do
        if [ "$work" = compress ]; then o=("${cOurs[@]}") g=("${cGzip[@]}"); else o=("${dOurs[@]}") g=("${dGzip[@]}"); fi
        om=$(printf '%s\n' "${o[@]}" | median)
        gm=$(printf '%s\n' "${g[@]}" | median)
        printf '%-14s %-11s %9.3f %9.3f %7.2f %10.1f %10.1f %11d %11d\n' "$input" "$work" "$om" \
            "$gm" "$(awk -v a="$om" -v b="$gm" 'BEGIN {print a / b}')" \
            "$(awk -v s="$size" -v t="$om" 'BEGIN {print s / t / 1e6}')" \
            "$(awk -v s="$size" -v t="$gm" 'BEGIN {print s / t / 1e6}')" \
            "$(stat -c %s "$f.lzfse")" "$(stat -c %s "$f.gz")"
    done
done
echo "goals: compress ratio <= 0.9, decompress ratio <= 0.6 (ours / gzip)"

bench=${orvane%/tools/orvane/orvane}/bench/orvane_bench_lzfse
if [ -x "$bench" ]; then
    echo
    echo "in process, against zlib's default level:"
    # The ratio reporter colours its rows whatever the flag says; the colour codes are dropped.
    ORVANE_LZFSE_BENCH_INPUTS="$tmp/source.txt:$tmp/replay.json:$tmp/binary.so" "$bench" \
        --benchmark_filter='/(source\.txt|replay\.json|binary\.so)/' --benchmark_color=false |
        sed 's/\x1b\[[0-9;]*m//g'
else
    echo "no $bench: the in-process rows against zlib need the bench built"
fi
