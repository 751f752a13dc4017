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

# help at every level, usage errors
for level in "" "share" "share encode" "share decode" "share room" "seed" "seed today" "seed hash" "voice" "voice parse" "voice quick" \
        "workspace" "workspace show" "workspace save-blueprint" "portfolio" "portfolio show" \
        "portfolio record"; do
    # shellcheck disable=SC2086
    "$orvane" $level --help | grep -q '^Usage: orvane' ; check "help '$level'" 0 $?
done
"$orvane" frobnicate >/dev/null 2>&1; check "unknown command" 2 $?
"$orvane" share encode --bogus >/dev/null 2>&1; check "unknown option" 2 $?

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
