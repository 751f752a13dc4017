#!/usr/bin/env bash
# The whole showcase reel (90 frames, 1080x1920, 60 fps, abstract backdrop) through `orvane reel`,
# painting included, against two ffmpeg command lines encoding with libx265 at the exporter's
# preset, the same 4.8 Mbit/s and one key frame per second, run alternately in one script:
# - the fair peer: the reel's own 90 frames, painted once before timing by
#   orvane_bench_reel_frames and read as raw BGRA from a file (in the page cache), converted to
#   YUV 4:2:0 and encoded; it pays for conversion and encoding, not for painting;
# - ffmpeg's testsrc2 generator, a busier picture than the reel's smooth backdrop and so dearer
#   for x265: it pays for generating and encoding, and is kept only as a second reference.
# Prints each run's wall times and, per peer, the ratio of the medians (ours / peer; at or below
# 1.0 means the whole reel, painting included, costs no more than the peer).
#   bench/reel_vs_ffmpeg.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/release}
runs=${2:-3}
orvane=$build/tools/orvane/orvane
dump=$build/bench/orvane_bench_reel_frames
preset=$(sed -n 's/.*x265Preset = "\([a-z]*\)";.*/\1/p' kit/reel/OrvaneViralClipExporter.h)
frames=90 fps=60 width=1080 height=1920 accent=0.08,0.88,0.78
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/lib/timing.sh"

"$dump" "$tmp/frames.bgra" "$frames" "$width" "$height" ${accent//,/ }
x265=(-c:v libx265 -preset "$preset" -b:v 4800k -g "$fps" -pix_fmt yuv420p -tag:v hvc1
      -x265-params log-level=error)

ours=() raw=() gen=()
for ((i = 1; i <= runs; i++)); do
    ours+=("$(seconds "$orvane" reel --frames "$frames" --fps "$fps" --size "${width}x$height" \
        --accent "$accent" --out "$tmp/ours.mp4")")
    raw+=("$(seconds ffmpeg -v error -f rawvideo -pix_fmt bgra -s "${width}x$height" -r "$fps" \
        -i "$tmp/frames.bgra" "${x265[@]}" -y "$tmp/raw.mp4")")
    gen+=("$(seconds ffmpeg -v error -f lavfi -i "testsrc2=size=${width}x$height:rate=$fps" \
        -frames:v "$frames" "${x265[@]}" -y "$tmp/gen.mp4")")
    printf 'run %d: orvane reel %.2f s, ffmpeg same frames raw BGRA %.2f s, ffmpeg testsrc2 %.2f s\n' \
        "$i" "${ours[-1]}" "${raw[-1]}" "${gen[-1]}"
done
o=$(printf '%s\n' "${ours[@]}" | median)
printf 'x265 preset %s, median of %d runs, alternating:\n' "$preset" "$runs"
printf '  %-66s %7.2f s\n' "orvane reel (painting, conversion, encoding)" "$o"
for peer in "ffmpeg, the reel's own frames as raw BGRA (conversion, encoding)|${raw[*]}" \
            "ffmpeg testsrc2 (generator, encoding; busier picture)|${gen[*]}"; do
    p=$(printf '%s\n' ${peer#*|} | median)
    printf '  %-66s %7.2f s   ours / peer %.2f\n' "${peer%%|*}" "$p" \
        "$(awk -v a="$o" -v b="$p" 'BEGIN {print a / b}')"
done
