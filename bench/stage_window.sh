#!/usr/bin/env bash
# Whole-window figures of Tarvel 3D on this machine's renderer, each beside its peer from the same
# run: start to first frame against a bare Qt Quick 3D window, and frames per second with and
# without the beams. Needs a display; run it as `scripts/with-xvfb bench/stage_window.sh [BUILD]`.
set -euo pipefail
build=${1:-build/release}
bench="$build/bench/tarvel_bench_window"
runs=5

median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

app=$(for _ in $(seq $runs); do "$bench" --startup "$(date +%s%N)"; done | median)
bare=$(for _ in $(seq $runs); do "$bench" --startup-bare "$(date +%s%N)"; done | median)
printf 'start to first frame, Tarvel 3D window: %8.1f ms (median of %d)\n' "$app" "$runs"
printf 'start to first frame, bare View3D:      %8.1f ms\n' "$bare"
awk -v a="$app" -v b="$bare" 'BEGIN { printf "ratio Tarvel 3D / bare:                 %8.2f\n", a / b }'
"$bench" --fps 5
