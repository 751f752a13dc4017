#!/usr/bin/env bash
# Whole-window figures of Tarvel 3D on this machine's renderer, each beside its peer from the same
# run: start to first frame against a bare Qt Quick 3D window; frame time (the render thread's,
# from synchronisation to swap), the interval between frames, how long the GUI thread keeps a
# call from outside waiting and the CPU time a frame costs, against a plain Qt Quick 3D stage
# (bench/PlainStageScene.qml) at the same size; what a minimised window costs; a key's and a
# sheet's way to the screen; and an accessibility round trip while the stage animates, beside the
# same round trip to the plain stage. Subject and peer runs alternate,
# medians are reported. CPU ms per frame is the figure to compare on a machine that is not idle.
# Needs a display; run it as `scripts/with-xvfb bench/stage_window.sh [BUILD]`.
set -euo pipefail
build=${1:-build/release}
bench="$build/bench/tarvel_bench_window"
app="$build/app/tarvel3d"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
runs=${RUNS:-3}
seconds=${SECONDS_PER_RUN:-6}

source "$here/lib/timing.sh"
# The value of KEY in key=value lines on stdin, as a median over the lines.
field() { tr ' ' '\n' | awk -F= -v k="$1" '$1 == k {print $2}' | median; }

# Starts as a user sees them after the first: the caches in the user's cache folder (Qt Quick
# 3D's baked shaders, Qt's program binaries, Mesa's shader cache) filled by one untimed start of
# each, then subject and peer alternating. The first start of all, with an empty cache folder,
# is printed beside them.
"$bench" --startup "$(date +%s%N)" >/dev/null
"$bench" --startup-bare "$(date +%s%N)" >/dev/null
app_starts="" bare_starts=""
for _ in $(seq "$runs"); do
    app_starts+=$("$bench" --startup "$(date +%s%N)")$'\n'
    bare_starts+=$("$bench" --startup-bare "$(date +%s%N)")$'\n'
done
startup_app=$(median <<<"$app_starts")
startup_bare=$(median <<<"$bare_starts")
empty_cache=$(mktemp -d)
startup_first=$(XDG_CACHE_HOME="$empty_cache" "$bench" --startup "$(date +%s%N)")
rm -rf "$empty_cache"
printf 'start to first frame (median of %d)\n' "$runs"
printf '  %-34s %8.1f ms\n' "Tarvel 3D window" "$startup_app" "bare View3D window" "$startup_bare"
awk -v a="$startup_app" -v b="$startup_bare" 'BEGIN { printf "  %-34s %8.2f\n", "ratio", a / b }'
printf '  %-34s %8.1f ms\n' "Tarvel 3D, first start (no caches)" "$startup_first"

for size in 1180x760 960x680; do
    stage="" plain="" nobeams=""
    for _ in $(seq "$runs"); do
        stage+=$("$bench" --frames "$seconds" --size "$size")$'\n'
        plain+=$("$bench" --frames "$seconds" --size "$size" --plain)$'\n'
    done
    nobeams=$("$bench" --frames "$seconds" --size "$size" --no-beams)
    # What a GPU would draw (shadow maps, 4x multisampling), drawn here in software.
    hardware=$("$bench" --frames "$seconds" --size "$size" --look hardware)
    printf '\nframes at %s (median of %d runs of %d s)\n' "$size" "$runs" "$seconds"
    printf '  %-34s %8s %8s %10s %10s %10s %6s %8s\n' "" fps interval "frame ms" "GUI wait" \
        "p95" cores "CPU ms"
    for row in "Tarvel 3D|$stage" "Tarvel 3D without beams|$nobeams" \
        "Tarvel 3D, hardware look|$hardware" "plain Qt Quick 3D stage|$plain"; do
        name=${row%%|*} lines=${row#*|}
        printf '  %-34s %8.1f %8.1f %10.1f %10.1f %10.1f %6.2f %8.1f\n' "$name" \
            "$(field fps <<<"$lines")" "$(field frame_ms <<<"$lines")" \
            "$(field render_ms <<<"$lines")" "$(field gui_wait_ms <<<"$lines")" \
            "$(field gui_wait_p95_ms <<<"$lines")" "$(field cpu <<<"$lines")" \
            "$(field cpu_ms <<<"$lines")"
    done
    # A frame's time is what Qt's render loop logs as "frame rendered in" (QSG_RENDER_TIMING):
    # the render thread's work from the synchronisation to the frame on screen.
    awk -v a="$(field render_ms <<<"$stage")" -v b="$(field render_ms <<<"$plain")" \
        'BEGIN { printf "  %-34s %8.2f\n", "frame time ratio Tarvel 3D / plain", a / b }'
    awk -v a="$(field cpu_ms <<<"$stage")" -v b="$(field cpu_ms <<<"$plain")" \
        'BEGIN { printf "  %-34s %8.2f\n", "CPU/frame ratio Tarvel 3D / plain", a / b }'
    # Tarvel 3D asks for a frame once per display refresh, never faster; the plain stage's
    # animations ask for one on Qt's own 16 ms timer, which outruns a 60 Hz display, so the
    # interval between frames is no measure of their cost below that.
    awk -v a="$(field frame_ms <<<"$stage")" -v b="$(field frame_ms <<<"$plain")" \
        'BEGIN { printf "  %-34s %8.2f\n", "frame interval ratio", a / b }'
    printf '  %-34s %8.1f ms\n' "display refresh (Tarvel 3D's pace)" \
        "$(field refresh_ms <<<"$stage")"
done

hidden=$("$bench" --hidden "$seconds")
printf '\nminimised window over %d s: %d frames, %.3f cores\n' "$seconds" \
    "$(field hidden_frames <<<"$hidden")" "$(field hidden_cpu <<<"$hidden")"

input=$("$bench" --input)
printf 'key to the frame showing it: %.1f ms (frames already under way: %s)\n' \
    "$(field key_to_frame_ms <<<"$input")" "$(field frames_between <<<"$input")"
printf 'sheet button click to the sheet drawn with its content: %.1f ms (click handled, content built: %.1f ms; first opening: %.1f ms)\n' \
    "$(field sheet_ms <<<"$input")" "$(field sheet_built_ms <<<"$input")" \
    "$(field sheet_first_ms <<<"$input")"

# The accessibility round trip runs in a private session bus, with the accessibility bus behind it
# (packages dbus and python3-pyatspi).
dbus-run-session -- /usr/bin/python3 "$here/atspi_round_trip.py" "$app" "$seconds" \
    "$bench" --plain --frames 3600
