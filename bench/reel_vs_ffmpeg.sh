#!/usr/bin/env bash
# The whole showcase reel (90 frames, 1080x1920, 60 fps) through `orvane reel` against the ffmpeg
# command line encoding 90 frames of its testsrc2 generator with libx265 at the exporter's preset
# and the same 4.8 Mbit/s and key-frame interval, run alternately in one script. Prints each
# run's wall time and the ratio of the medians (ours / ffmpeg; at or below 1.0 means our painting
# costs no more than the generator's).
#   bench/reel_vs_ffmpeg.sh [ORVANE_BINARY] [RUNS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
orvane=${1:-build/release/tools/orvane/orvane}
runs=${2:-3}
preset=$(sed -n 's/.*x265Preset = "\([a-z]*\)";.*/\1/p' kit/reel/OrvaneViralClipExporter.h)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

seconds() {  # seconds COMMAND...: wall time of one run
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN {print b - a}'
}

median() { sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

ours=() peer=()
for ((i = 1; i <= runs; i++)); do
    ours+=("$(seconds "$orvane" reel --frames 90 --fps 60 --size 1080x1920 --out "$tmp/ours.mp4")")
    peer+=("$(seconds ffmpeg -v error -f lavfi -i testsrc2=size=1080x1920:rate=60 -frames:v 90 \
        -c:v libx265 -preset "$preset" -b:v 4800k -g 60 -pix_fmt yuv420p -tag:v hvc1 \
        -x265-params log-level=error -y "$tmp/peer.mp4")")
    printf 'run %d: orvane reel %.2f s, ffmpeg testsrc2 %.2f s\n' "$i" "${ours[-1]}" "${peer[-1]}"
done
o=$(printf '%s\n' "${ours[@]}" | median)
p=$(printf '%s\n' "${peer[@]}" | median)
printf 'x265 preset %s, median of %d: orvane reel %.2f s, ffmpeg %.2f s, ratio %.2f\n' \
    "$preset" "$runs" "$o" "$p" "$(awk -v a="$o" -v b="$p" 'BEGIN {print a / b}')"
