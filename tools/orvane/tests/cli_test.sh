#!/usr/bin/env bash
# Drives the orvane binary as a script would: JSON out, messages and statuses on bad input.
set -u
orvane=$1
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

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
# The forms of ISO-8601 --date takes, each with the seed it gives ("-" for refused, exit 1):
# punctuation of any script between the date's fields, fractions of any field rounded to the
# millisecond, 24:00, short offsets; impossible days, a lone T and characters past the BMP.
while IFS='|' read -r date seed; do
    out=$("$orvane" seed today --date "$date" 2>/dev/null); status=$?
    if [ "$seed" = - ]; then check "seed '$date' refused" 1 "$status"
    else check "seed '$date'" "{\"seedID\":\"$seed\"}" "$out"; fi
done <<'DATES'
2026/12/15|2026-12-15
2026–12–15|2026-12-15
2026-12-15 23:59:59,9999Z|2026-12-16
2026-12-15t23:59:59.9996|2026-12-16
2026-12-15T23.99999Z|2026-12-15
2026-12-15T24:00|2026-12-16
2026-12-16T00:30+5|2026-12-15
2026-12-16T00:30+ 1:|2026-12-15
2026-12-15T22:00-0230|2026-12-16
2024-02-29|2024-02-29
2026-12-15T24:00:01|-
2026-12-15T10:00+24:00|-
2026-02-29|-
0000-01-01|-
2026-12-15T|-
20261215|-
2026-12-15T10:00😀|-
DATES
# Past the clock's range the day would wrap round; it is refused with the range it covers.
err=$("$orvane" seed today --date 9999-12-31 2>&1 >/dev/null); status=$?
check "seed past the clock" 1 "$status"
check "seed past the clock message" "orvane: '9999-12-31' is outside the times the daily seed covers (1677-09-21T00:12:44Z to 2262-04-11T23:47:16Z)" "$err"
check "seed last whole day" '{"seedID":"2262-04-10"}' "$("$orvane" seed today --date 2262-04-10T23:59:59.999Z)"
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

# match: three sessions over loopback each sample the two others and the bot in the fourth seat
out=$("$orvane" match demo --players 3 --seconds 0.5)
check "match sessions" 3 "$(printf '%s' "$out" | grep -o '"activePeerSlots"' | wc -l)"
check "match peers" 1 "$(printf '%s' "$out" | grep -c '"activePeerSlots":\[1,2,3\].*"activePeerSlots":\[0,2,3\].*"activePeerSlots":\[0,1,3\]')"
check "match samples" 9 "$(printf '%s' "$out" | grep -o '"position":\[' | wc -l)"
"$orvane" match demo --players 5 >/dev/null 2>&1; check "match too many players" 1 $?
"$orvane" match demo --seconds abc >/dev/null 2>&1; check "match bad seconds" 1 $?

# audit: a blank grey frame fails only its dynamic-range gate; a non-image is bad input
printf 'P6\n64 48\n255\n' > "$tmp/grey.ppm"
head -c $((64 * 48 * 3)) /dev/zero | tr '\0' '\200' >> "$tmp/grey.ppm"
out=$("$orvane" audit "$tmp/grey.ppm" 2>/dev/null)
check "audit name" 1 "$(printf '%s' "$out" | grep -c '^{"appName":"grey",')"
check "audit verdict" 1 "$(printf '%s' "$out" | grep -c '"overallPassed":false,.*"passedDynamicRangeGate":false,.*"realismScoreOutOf100":85}$')"
check "audit text" 1 "$(printf '%s' "$out" | grep -c '"leakedDevJargonTerms":\[\],"minSampledContrastRatio":12,"overlapPairs":0,"recognizedTokenCount":0')"
check "audit app" 1 "$("$orvane" audit "$tmp/grey.ppm" --app 'Halvory 3D' 2>/dev/null | grep -c '"appName":"Halvory 3D"')"
"$orvane" audit "$tmp/rig.json" >/dev/null 2>&1; check "audit not an image" 1 $?
"$orvane" audit "$tmp/missing.png" >/dev/null 2>&1; check "audit missing file" 2 $?
"$orvane" audit "$tmp/grey.ppm" --max-blowout 101 >/dev/null 2>&1; check "audit bad blowout" 1 $?
# A tall strip is audited on a bounded sample; one beyond any screen is refused, with the reason.
{ printf 'P5\n2 16000\n255\n'; head -c 32000 /dev/zero; } > "$tmp/strip.pgm"
check "audit tall strip" 1 "$("$orvane" audit "$tmp/strip.pgm" 2>/dev/null | grep -c '"height":16000,')"
{ printf 'P5\n1 20000\n255\n'; head -c 20000 /dev/zero; } > "$tmp/tall.pgm"
check "audit too tall" "orvane: '$tmp/tall.pgm' is 1 x 20000 pixels; the audit reads images of at most 16384 pixels a side" "$("$orvane" audit "$tmp/tall.pgm" 2>&1 >/dev/null)"

# bake: three PNG maps of the asked size, the same bytes for the same seed
png_size() {  # prints "WIDTHxHEIGHT" of a PNG, or nothing if the file is not one
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" == "89504e470d0a1a0a" ] || return
    printf '%dx%d' "0x$(od -An -tx1 -j16 -N4 "$1" | tr -d ' \n')" "0x$(od -An -tx1 -j20 -N4 "$1" | tr -d ' \n')"
}
out=$("$orvane" bake warmBrickHearth --size 48 --seed 7 --out "$tmp/brick")
check "bake json" "{\"dimension\":48,\"files\":{\"albedo\":\"${tmp//\//\\/}\/brick\/albedo.png\",\"normal\":\"${tmp//\//\\/}\/brick\/normal.png\",\"roughness\":\"${tmp//\//\\/}\/brick\/roughness.png\"},\"preset\":\"warmBrickHearth\",\"seed\":7}" "$out"
for map in albedo normal roughness; do
    check "bake $map" 48x48 "$(png_size "$tmp/brick/$map.png")"
done
"$orvane" bake warmBrickHearth --size=48 --seed=7 --out "$tmp/again" >/dev/null
cmp -s "$tmp/brick/albedo.png" "$tmp/again/albedo.png"; check "bake repeatable" 0 $?
"$orvane" bake warmBrickHearth --size 48 --seed 8 --out "$tmp/other" >/dev/null
cmp -s "$tmp/brick/albedo.png" "$tmp/other/albedo.png"; check "bake seed matters" 1 $?
"$orvane" bake carbonFiberWeave --out "$tmp/deck" >/dev/null
check "bake default size" 128x128 "$(png_size "$tmp/deck/normal.png")"
"$orvane" bake marble --out "$tmp/x" >/dev/null 2>&1; check "bake unknown preset" 1 $?
"$orvane" bake pouredConcrete --size 0 --out "$tmp/x" >/dev/null 2>&1; check "bake size 0" 1 $?
"$orvane" bake pouredConcrete --size 4097 --out "$tmp/x" >/dev/null 2>&1; check "bake size too big" 1 $?
"$orvane" bake pouredConcrete --seed -1 --out "$tmp/x" >/dev/null 2>&1; check "bake negative seed" 1 $?
"$orvane" bake pouredConcrete >/dev/null 2>&1; check "bake without out" 2 $?
"$orvane" bake pouredConcrete --out "$tmp/brick/albedo.png/x" >/dev/null 2>&1; check "bake out is a file" 2 $?

# radiance fill: the stage's bounce colour and the training error falling
out=$("$orvane" radiance fill)
check "fill stage" 1 "$(printf '%s' "$out" | grep -c '"fillRGB":\[0\.52[0-9]*,0\.20[0-9]*,0\.58[0-9]*\]')"
check "fill training" 1 "$(printf '%s' "$out" | grep -c '"convergedMSE":0\.003[0-9]*,"initialMSE":0\.12[0-9]*,')"
check "fill explicit defaults" "$(printf '%s' "$out" | grep -o '"fillRGB":[^]]*')" \
    "$("$orvane" radiance fill --emitter 0,3.8,0 --warm 0.24,0.78,1 --sky=0.86,0.18,0.72 --at 0,1.4,0 | grep -o '"fillRGB":[^]]*')"
check "fill other sky" 0 "$("$orvane" radiance fill --sky 0,0,0 | grep -c '"fillRGB":\[0\.52')"
for bad in 1,2 1,2,3,4 1,,3 a,b,c 1,2,nan 1,2,inf ' 1,2,3'; do
    "$orvane" radiance fill --at "$bad" >/dev/null 2>&1; check "fill bad '$bad'" 1 $?
done

# sky
out=$("$orvane" sky "High Noon")
check "sky noon" 1 "$(printf '%s' "$out" | grep -c '"phase":"High Noon",.*"sunDirection":\[0\.2996[0-9]*,0\.8989[0-9]*,0\.3196[0-9]*\],"sunIntensity":740}')"
check "sky storm" 1 "$("$orvane" sky "Storm Night" | grep -c '^{"ambientIntensity":145,"bounceFillRGB":\[')"
"$orvane" sky noon >/dev/null 2>&1; check "sky unknown phase" 1 $?
"$orvane" sky >/dev/null 2>&1; check "sky without phase" 2 $?

# workspace and portfolio, against real stores in a private XDG home
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
prefs="$XDG_CONFIG_HOME/orvane/preferences" cloud="$XDG_DATA_HOME/orvane/cloud-kv"
wskey=com.orvane.workspace_crdt.com.orvane.halvory
pfkey=com.orvane.studio_portfolio_graph_crdt_v2
check "workspace empty" 1 "$("$orvane" workspace show | grep -c '^{"appID":"com.orvane.halvory","highScores":{},"preferences":{},"savedBlueprintsByID":{},"updatedEpochSec":[0-9.]*}$')"
check "workspace show writes nothing" "" "$(ls -A "$prefs" "$cloud" | grep -v ':$' | tr -d '\n')"
check "workspace other app" 1 "$("$orvane" workspace show --app com.orvane.roomora | grep -c '"appID":"com.orvane.roomora"')"
"$orvane" workspace show --app com.orvane.nope >/dev/null 2>&1; check "workspace unknown app" 1 $?
out=$("$orvane" workspace save-blueprint stage_latest "$tmp/rig.json")
check "save-blueprint" 1 "$(printf '%s' "$out" | grep -c "\"savedBlueprintsByID\":{\"stage_latest\":\"$code\"}")"
check "save-blueprint stores agree" "$out" "$(cat "$prefs/$wskey")"
cmp -s "$prefs/$wskey" "$cloud/$wskey"; check "save-blueprint both stores" 0 $?
printf '%s' "$pretty" | sed 's/"title": "Golden Arena"/"title": ""/' | "$orvane" workspace save-blueprint other - >/dev/null 2>&1
check "save invalid status" 1 $?
check "save invalid stores nothing" "$out" "$(cat "$cloud/$wskey")"
check "workspace reloads" 1 "$("$orvane" workspace show | grep -c "\"stage_latest\":\"$code\"")"
"$orvane" workspace save-blueprint only-id >/dev/null 2>&1; check "save-blueprint usage" 2 $?
# Members this version does not know, however deep, leave the ledger readable; a copy that does
# not decode is kept aside, never overwritten.
sed 's/^{/{"meta":{"device":{"os":"x"}},/' "$cloud/$wskey" > "$tmp/nested" && mv "$tmp/nested" "$cloud/$wskey"
check "workspace nested unknown member" 1 "$("$orvane" workspace show | grep -c "\"stage_latest\":\"$code\"")"
printf 'not a ledger' > "$prefs/$wskey"
"$orvane" workspace save-blueprint kept "$tmp/rig.json" >/dev/null; check "save over a damaged copy" 0 $?
check "damaged copy kept aside" "not a ledger" "$(cat "$prefs/.$wskey".unreadable-*)"
check "nothing of the cloud copy kept aside" "" "$(ls -A "$cloud" | grep unreadable)"
# Saves under different ids by processes running at once all survive.
for n in 1 2 3 4 5 6; do "$orvane" workspace save-blueprint "rig_$n" "$tmp/rig.json" >/dev/null & done
wait
out=$("$orvane" workspace show)
for n in stage_latest rig_1 rig_2 rig_3 rig_4 rig_5 rig_6; do
    check "concurrent save $n" 1 "$(printf '%s' "$out" | grep -c "\"$n\":\"$code\"")"
done

check "portfolio empty" 1 "$("$orvane" portfolio show | grep -c '"unlockedCount":0,"usesIDFA":false}$')"
check "portfolio show writes nothing" 0 "$(ls "$cloud" | grep -c "$pfkey")"
out=$("$orvane" portfolio record visit --app com.orvane.halvory)
check "record visit" 1 "$(printf '%s' "$out" | grep -c '"unlockedRewardIDs":\["rw_halvory_aurora_hearth"\],"updatedEpochSec":[0-9.]*,"visitedApps":\["com.orvane.halvory"\]')"
"$orvane" portfolio record voice --app com.orvane.halvory >/dev/null
check "record voice twice" 1 "$("$orvane" portfolio record voice --app com.orvane.halvory | grep -c '"voiceCommandsExecuted":2}')"
check "record share" 1 "$("$orvane" portfolio record share --app com.orvane.halvory | grep -c '"id":"rw_universal_blueprint_pioneer","isUnlocked":true')"
check "record metric" 1 "$("$orvane" portfolio record visit --app com.orvane.fairwyn --milestone fairwyn_eagle --metric drive_m=312.5 | grep -c '"bestMetrics":{"drive_m":312.5},"milestones":\["fairwyn_eagle"')"
"$orvane" portfolio record visit >/dev/null 2>&1; check "record without app" 2 $?
"$orvane" portfolio record dance --app com.orvane.halvory >/dev/null 2>&1; check "record unknown event" 2 $?
"$orvane" portfolio record visit --app com.orvane.halvory --metric drive_m=inf >/dev/null 2>&1; check "record bad metric" 1 $?

# Every application of the family records a visit at the same moment: none is lost.
apps=$("$orvane" portfolio show | grep -o '"app":"[a-z.]*"' | cut -d'"' -f4; printf 'com.orvane.skyloom\ncom.orvane.hullbreak\ncom.orvane.casterly\n')
for app in $apps; do "$orvane" portfolio record visit --app "$app" >/dev/null & done
wait
out=$("$orvane" portfolio show)
for app in $apps; do
    check "concurrent visit $app" 1 "$(printf '%s' "$out" | grep -o '"visitedApps":\[[^]]*\]' | grep -c "\"$app\"")"
done

# Writers killed at random moments leave every stored file readable in each store on its own.
for _ in $(seq 30); do
    "$orvane" portfolio record voice --app com.orvane.beaconry >/dev/null 2>&1 &
    sleep "0.0$((RANDOM % 30))"
    kill -9 $! 2>/dev/null
    wait $! 2>/dev/null
done
mv "$cloud" "$cloud.aside"
check "local copy after kills" 1 "$("$orvane" portfolio show | grep -c '"visitedApps":\["com.orvane.aerovane".*"com.orvane.skyloom"\]')"
rmdir "$cloud" && mv "$cloud.aside" "$cloud"; mv "$prefs" "$prefs.aside"
check "cloud copy after kills" 1 "$("$orvane" portfolio show | grep -c '"visitedApps":\["com.orvane.aerovane".*"com.orvane.skyloom"\]')"
rmdir "$prefs" && mv "$prefs.aside" "$prefs"

# lzfse: the platform's streams decode; ours round-trip; damage is refused.
data=$(dirname "$0")/../../../kit/lzfse/tests/data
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
for level in "" "share" "share encode" "share decode" "share room" "seed" "seed today" "seed hash" \
        "voice" "voice parse" "voice quick" "workspace" "workspace show" "workspace save-blueprint" \
        "portfolio" "portfolio show" "portfolio record" "sync" "sync host" "sync browse" "sync send" \
        "reel" "replay" "replay encode" "replay decode" "lzfse" "lzfse compress" "lzfse decompress" \
        "match" "match demo" "audit" "bake" "radiance" "radiance fill" "sky" "foley" "foley report" \
        "foley render" "voice say"; do
    # shellcheck disable=SC2086
    "$orvane" $level --help | grep -q '^Usage: orvane' ; check "help '$level'" 0 $?
done
"$orvane" frobnicate >/dev/null 2>&1; check "unknown command" 2 $?
"$orvane" share encode --bogus >/dev/null 2>&1; check "unknown option" 2 $?

# The heavy groups run in helper executables beside orvane; orvane itself loads none of their
# libraries, and says so plainly when a helper is missing.
check "light binary" "" "$(ldd "$orvane" | grep -oE 'lib(av|swscale|x265|tesseract|avahi|pulse|espeak|Qt6Gui|Qt6Network)[^ ]*')"
cp "$orvane" "$tmp/orvane-alone"
err=$("$tmp/orvane-alone" reel --help 2>&1 >/dev/null); status=$?
check "helper missing status" 2 "$status"
check "helper missing message" "orvane: cannot run '$tmp/orvane-reel': No such file or directory" "$err"
check "light command without helpers" '{"seedID":"2026-12-15"}' "$("$tmp/orvane-alone" seed today --date 2026-12-15)"
# Nor Qt: the commands that need it (the stores, a room invite's prefix) run in helpers too, a
# command below a group in the helper named after the group.
check "no Qt in orvane" "" "$(ldd "$orvane" | grep -oE 'libQt6[^ ]*')"
# What every command pays for at start: no shared library at all, not even the C library, for
# orvane is linked statically (zlib in it, SHA-256 the kit's own), so no dynamic loader runs.
check "orvane linked statically" "not a dynamic executable" "$(ldd "$orvane" 2>&1 | xargs)"
err=$("$tmp/orvane-alone" share room --prefix X "$tmp/rig.json" 2>&1 >/dev/null); status=$?
check "nested helper missing" "2 orvane: cannot run '$tmp/orvane-share': No such file or directory" "$status $err"
check "share encode without helpers" "$("$orvane" share encode "$tmp/rig.json")" "$("$tmp/orvane-alone" share encode "$tmp/rig.json")"

# foley: the self-check report, an offline render and its errors; speech to a WAV file
check "foley report" '{"buffersPerPool":4,"hasNaNOrClip":false,"maxPeakAmplitude":0.79109764,"poolCount":8,"roundRobinVarianceNonZero":true,"totalBuffers":32}' "$("$orvane" foley report)"
out=$("$orvane" foley render subBassThump 3 --space muffledInterior --out "$tmp/thump.wav")
check "foley render" 1 "$(printf '%s' "$out" | grep -c '"dryFrames":15876,"frames":59976,.*"space":"muffledInterior","variant":3}')"
# 44-byte-plus header (fmt 18, fact 12) and 59976 stereo float frames
check "foley render size" $((12 + 26 + 12 + 8 + 59976 * 8)) "$(wc -c < "$tmp/thump.wav")"
"$orvane" foley render subBassThump 4 --out "$tmp/x.wav" >/dev/null 2>&1; check "foley bad variant" 1 $?
"$orvane" foley render thunder 0 --out "$tmp/x.wav" >/dev/null 2>&1; check "foley bad cue" 1 $?
"$orvane" foley render rainRoof 0 --space cave --out "$tmp/x.wav" >/dev/null 2>&1; check "foley bad space" 1 $?
"$orvane" foley render rainRoof 0 >/dev/null 2>&1; check "foley render needs out" 2 $?
out=$("$orvane" voice say "Stage rig ready." --out "$tmp/say.wav")
check "voice say" 1 "$(printf '%s' "$out" | grep -c '"voice":"en-us","wordsPerMinute":181}')"
# Played: heard through the audio server, proven by recording what reaches a null sink of this
# test's own (so no other test's sound counts); without a server the command still succeeds,
# reporting that nothing played. Under CI scripts/with-pulseaudio provides the server.
# The loudest 16-bit sample in a raw recording, as a magnitude.
peak_of() {  # peak_of FILE
    od -An -v -td2 -w2 "$1" | awk '{ v = $1 < 0 ? -$1 : $1; if (v > p) p = v } END { print p + 0 }'
}
if pactl info >/dev/null 2>&1; then
    sink="orvane_cli_$$"
    module=$(pactl load-module module-null-sink sink_name="$sink")
    parec --device="$sink.monitor" --format=s16le --rate=44100 --channels=1 --raw \
        >"$tmp/heard.raw" 2>/dev/null &
    recorder=$!
    # The monitor streams silence while nothing plays: the first bytes mean parec is connected.
    for _ in $(seq 1 600); do [ -s "$tmp/heard.raw" ] && break; sleep 0.1; done
    out=$(PULSE_SINK="$sink" "$orvane" voice say "Ready." 2>/dev/null)
    check "voice say reports playing" 1 "$(printf '%s' "$out" | grep -c '"played":true')"
    # What the sink still buffers reaches the monitor a little later: wait for it, up to 60 s.
    for _ in $(seq 1 600); do [ "$(peak_of "$tmp/heard.raw")" -gt 1000 ] && break; sleep 0.1; done
    check "voice say is heard at the sink" 1 "$([ "$(peak_of "$tmp/heard.raw")" -gt 1000 ] && echo 1)"
    kill "$recorder"
    wait "$recorder" 2>/dev/null
    pactl unload-module "$module"
else
    case ${CI:-} in
        "" | 0 | false) ;;
        *) check "a PulseAudio server under CI (scripts/with-pulseaudio)" reachable missing ;;
    esac
    check "voice say without a server" 1 "$("$orvane" voice say "Ready." 2>/dev/null | grep -c '"played":false')"
fi
check "voice say wav" "WAVE" "$(dd if="$tmp/say.wav" bs=1 skip=8 count=4 2>/dev/null)"

finish
