#!/usr/bin/env bash
# Drives the orvane binary as a script would: JSON out, messages and statuses on bad input.
set -u
orvane=$1
failures=0
passes=0

check() {  # check NAME EXPECTED ACTUAL
    if [ "$2" == "$3" ]; then
        passes=$((passes + 1))
    else
        failures=$((failures + 1))
        printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3"
    fi
}

code='OV3D-442434DD-XcuxCsIwFAXQX5E7Z6mTZBMK4g-4iENqbjWavISXdCr9dwPi4n7Oijm6R4VdMWV55UVhmy7cDN5BPCw8Z0rlUSkOBpI9O7_eDIpTl9io314S7LA_9FmUle089n3K0VN2v13vTyZ36SVk6dyghRb5D7cP'
canonical='{"flags":{"bonjour":true},"kind":"defenseArena","nodes":[],"parameters":{"bpm":128},"presetID":"Golden Arena","schemaVersion":1,"title":"Golden Arena"}'
pretty='{
  "title": "Golden Arena", "schemaVersion": 1, "presetID": "Golden Arena",
  "parameters": { "bpm": 128.0 }, "nodes": [ ], "kind": "defenseArena",
  "flags": { "bonjour": true }
}'
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%s' "$pretty" > "$tmp/rig.json"

# share encode: file, stdin and '-' agree, and carry the worked example's code.
out=$("$orvane" share encode "$tmp/rig.json")
check "encode file" "{\"compressedBytes\":114,\"deepLinkURL\":\"orvane-3d:\\/\\/blueprint?code=$code\",\"isValid\":true,\"rawJSONBytes\":151,\"sha256Prefix\":\"442434DD\",\"shareCode\":\"$code\",\"validationNotes\":[\"Verified 114 B compressed (151 B JSON) · SHA-256 442434DD\"]}" "$out"
check "encode stdin" "$out" "$(printf '%s' "$pretty" | "$orvane" share encode)"
check "encode dash" "$out" "$(printf '%s' "$pretty" | "$orvane" share encode -)"

# share decode: bare, padded with white space from stdin, and as a deep link.
check "decode code" "$canonical" "$("$orvane" share decode "$code")"
check "decode stdin" "$canonical" "$(printf '  %s\n\n' "$code" | "$orvane" share decode -)"
check "decode link" "$canonical" "$("$orvane" share decode "orvane-3d://blueprint?code=$code&x=1")"
err=$("$orvane" share decode "${code%?}" 2>&1 >/dev/null); status=$?
check "decode bad status" 1 "$status"
check "decode bad message" "orvane: Invalid or incomplete OV3D share code." "$err"
head -c 3000000 /dev/urandom | base64 -w0 > "$tmp/garbage"
"$orvane" share decode - < "$tmp/garbage" >/dev/null 2>&1; check "decode garbage" 1 $?

# share room
check "room" '{"previewURL":"https:\/\/'"$(sed -n 's/.*ORVANE_HUB_HOST:STRING=//p' "$(dirname "$orvane")/../../CMakeCache.txt")"'\/room\/HAL-Y6H","relayWebSocketURL":"wss:\/\/'"$(sed -n 's/.*ORVANE_RELAY_HOST:STRING=//p' "$(dirname "$orvane")/../../CMakeCache.txt")"'\/room\/HAL-Y6H","roomCode":"HAL-Y6H"}' \
    "$("$orvane" share room --prefix 'Halvory 3D' "$tmp/rig.json")"
"$orvane" share room "$tmp/rig.json" >/dev/null 2>&1; check "room without prefix" 2 $?
echo '{"kind":"defenseArena"}' | "$orvane" share encode >/dev/null 2>&1; check "not a blueprint" 1 $?
"$orvane" share encode "$tmp/missing.json" >/dev/null 2>&1; check "missing file" 2 $?

# seed
check "seed date" '{"seedID":"2026-12-15"}' "$("$orvane" seed today --date 2026-12-15)"
check "seed before midnight" '{"seedID":"2026-12-15"}' "$("$orvane" seed today --date 2026-12-15T23:59:59Z)"
check "seed offset" '{"seedID":"2026-12-15"}' "$("$orvane" seed today --date 2026-12-16T09:59:59+10:00)"
check "seed offset midnight" '{"seedID":"2026-12-16"}' "$("$orvane" seed today --date=2026-12-16T10:00:00+10:00)"
"$orvane" seed today --date yesterday >/dev/null 2>&1; check "seed bad date" 1 $?
check "seed now" "{\"seedID\":\"$(date -u +%F)\"}" "$("$orvane" seed today)"
check "hash" '{"hash":12638210290299834427}' "$("$orvane" seed hash '' '')"
check "hash golden" '{"hash":9574008025996140438}' "$("$orvane" seed hash 442434DD 'Golden Arena')"
"$orvane" seed hash only-one >/dev/null 2>&1; check "hash one argument" 2 $?

# voice
out=$("$orvane" voice parse "Add subwoofer stack")
check "voice tarvel" '"actionID":"add_sub_stack","confidence":0.94,"domain":"tarvel"' "$(printf '%s' "$out" | grep -o '"actionID".*"domain":"tarvel"')"
check "voice reply" 1 "$(printf '%s' "$out" | grep -c '"spokenReply":"Spawning dual eighteen-inch line-array subwoofer stack on stage.","transcript":"Add subwoofer stack"}')"
check "voice stdin" 1 "$(printf 'GOLD!\n' | "$orvane" voice parse - | grep -c '"actionID":"mood_golden".*"transcript":"GOLD!"')"
check "voice unknown" 1 "$("$orvane" voice parse 'hello there' | grep -c '"actionID":"unknown","confidence":0.4,')"
"$orvane" voice parse --domain Tarvel gold >/dev/null 2>&1; check "voice bad domain" 1 $?
check "voice quick" '{"domain":"tarvel","quickCommands":["Golden spotlight","Drop strobe cue","Add subwoofer stack","Sync to iPad"]}' "$("$orvane" voice quick)"

# lzfse: the platform's streams decode; ours round-trip; damage is refused.
data=$(dirname "$0")/../../../kit/reel/tests/data/lzfse
check "lzfse decompress" '{"inputBytes":1123,"outputBytes":4389}' "$("$orvane" lzfse decompress "$data/replay_medium.json.lzfse" "$tmp/medium.json")"
cmp -s "$tmp/medium.json" "$data/replay_medium.json"; check "lzfse decompress bytes" 0 $?
"$orvane" lzfse compress - "$tmp/text.lzfse" < "$data/text_repeat.txt" >/dev/null; check "lzfse compress stdin" 0 $?
"$orvane" lzfse decompress "$tmp/text.lzfse" "$tmp/text.txt" >/dev/null
cmp -s "$tmp/text.txt" "$data/text_repeat.txt"; check "lzfse round trip" 0 $?
head -c 100 "$data/replay_medium.json.lzfse" > "$tmp/cut.lzfse"
"$orvane" lzfse decompress "$tmp/cut.lzfse" "$tmp/cut.out" >/dev/null 2>&1; check "lzfse truncated" 1 $?
"$orvane" lzfse compress "$data/tiny.bin" >/dev/null 2>&1; check "lzfse missing OUT" 2 $?

# replay: encode a package, decode it back; refuse what is not one.
printf '%s' '{"appID":"com.orvane.halvory","dailySeedID":"2026-12-15","createdEpochSec":1765771200,"keyframes":[{"tSec":0.5,"actionTag":"orbit","valueA":1,"valueB":-0.25}]}' > "$tmp/replay.json"
check "replay encode" '{"compressedBytes":171,"keyframes":1}' "$("$orvane" replay encode "$tmp/replay.json" --out "$tmp/replay.lzfse")"
check "replay decode" '{"appID":"com.orvane.halvory","createdEpochSec":1765771200,"dailySeedID":"2026-12-15","keyframes":[{"actionTag":"orbit","tSec":0.5,"valueA":1,"valueB":-0.25}]}' "$("$orvane" replay decode "$tmp/replay.lzfse")"
check "replay decode platform" 3 "$("$orvane" replay decode - < "$data/replay_small.json.lzfse" | grep -o '"actionTag"' | wc -l)"
echo '{"appID":"a","dailySeedID":"b","keyframes":[]}' | "$orvane" replay encode - --out "$tmp/bad.lzfse" >/dev/null 2>&1; check "replay encode incomplete" 1 $?
"$orvane" replay encode "$tmp/replay.json" >/dev/null 2>&1; check "replay encode without --out" 2 $?
"$orvane" replay decode "$data/tiny.bin.lzfse" >/dev/null 2>&1; check "replay decode not a package" 1 $?

# reel: a short clip with its receipt, progress on stderr; bad options are usage errors.
out=$("$orvane" reel --frames 3 --fps 30 --size 96x160 --accent 1,0.5,0 --out "$tmp/clip.mp4" 2>"$tmp/progress")
check "reel receipt" 1 "$(printf '%s\n' "$out" | head -1 | grep -c '^{"codecName":"HEVC","encodeSeconds":[0-9.e-]*,"fileSizeBytes":[1-9][0-9]*,"fileURL":"[^"]*clip.mp4","fps":30,"frameCount":3,"height":160,"width":96}$')"
check "reel summary" 1 "$(printf '%s\n' "$out" | sed -n 2p | grep -c '^96x160 · 30 fps HEVC · [0-9]* KB ([0-9.]*s)$')"
check "reel progress" 1 "$(grep -c '3/3 frames' "$tmp/progress")"
check "reel file" hevc "$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 "$tmp/clip.mp4")"
"$orvane" reel --frames 2 --size 96x160 --out "$tmp/missing/clip.mp4" >/dev/null 2>"$tmp/err"; check "reel unwritable" 1 $?
check "reel unwritable message" "orvane: Could not initialize hardware video writer." "$(grep orvane: "$tmp/err")"
# A file that may not grow past 8 KiB: the writes fail and finishing reports the system's words.
(trap '' XFSZ; ulimit -f 8; exec "$orvane" reel --frames 30 --size 96x160 --out "$tmp/capped.mp4") >/dev/null 2>"$tmp/err"
check "reel finish failed" 1 $?
check "reel finish failed message" "orvane: Video finalization failed: File too large" "$(grep orvane: "$tmp/err")"
"$orvane" reel --size 96 >/dev/null 2>&1; check "reel bad size" 2 $?
"$orvane" reel --accent 1,2,0 >/dev/null 2>&1; check "reel bad accent" 2 $?
"$orvane" reel --frames -1 >/dev/null 2>&1; check "reel bad frames" 2 $?
"$orvane" reel --snapshot "$tmp/none.png" >/dev/null 2>&1; check "reel missing snapshot" 2 $?

# help at every level, usage errors
for level in "" "share" "share encode" "share decode" "share room" "seed" "seed today" "seed hash" "voice" "voice parse" "voice quick" "reel" "replay" "replay encode" "replay decode" "lzfse" "lzfse compress" "lzfse decompress"; do
    # shellcheck disable=SC2086
    "$orvane" $level --help | grep -q '^Usage: orvane' ; check "help '$level'" 0 $?
done
"$orvane" frobnicate >/dev/null 2>&1; check "unknown command" 2 $?
"$orvane" share encode --bogus >/dev/null 2>&1; check "unknown option" 2 $?

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
