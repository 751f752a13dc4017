#!/usr/bin/env bash
# Drives `orvane sync` as two devices on this machine: a host, and peers that browse it, send to
# it by service name and by address, and listen to what it broadcasts. Needs the loopback
# avahi-daemon that scripts/test starts; every connection goes to 127.0.0.1.
set -u
orvane=$1
# shellcheck source=check.sh
source "$(dirname "$0")/check.sh"

# The bounds below are generous on purpose: a loaded machine makes this test slower, never red.

# Waits up to 60 s for FILE to contain PATTERN.
wait_for() {  # wait_for FILE PATTERN
    for _ in $(seq 1 600); do
        grep -q -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to 60 s for FILE to hold at least COUNT lines.
wait_for_lines() {  # wait_for_lines FILE COUNT
    for _ in $(seq 1 600); do
        [ "$(wc -l <"$1" 2>/dev/null || echo 0)" -ge "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

code='OV3D-442434DD-XcuxCsIwFAXQX5E7Z6mTZBMK4g-4iENqbjWavISXdCr9dwPi4n7Oijm6R4VdMWV55UVhmy7cDN5BPCw8Z0rlUSkOBpI9O7_eDIpTl9io314S7LA_9FmUle089n3K0VN2v13vTyZ36SVk6dyghRb5D7cP'
canonical='{"flags":{"bonjour":true},"kind":"defenseArena","nodes":[],"parameters":{"bpm":128},"presetID":"Golden Arena","schemaVersion":1,"title":"Golden Arena"}'
club='{"flags":{},"kind":"defenseArena","nodes":[],"parameters":{},"presetID":"Ultraviolet Club","schemaVersion":1,"title":"Ultraviolet Club"}'
label="Sync Test $$"

tmp=$(mktemp -d)
host_pid=
cleanup() {
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null
    exec 3>&- 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

# A host whose standard input stays open through a fifo, so the test can type into it.
mkfifo "$tmp/stdin"
"$orvane" sync host --label "$label" <"$tmp/stdin" >"$tmp/host.out" 2>"$tmp/host.err" &
host_pid=$!
exec 3>"$tmp/stdin"
wait_for "$tmp/host.err" "Hosting Live Sync ($label)"
check "host ready" "Hosting Live Sync ($label)" "$(sed -n 2p "$tmp/host.err")"
port=$(sed -n 's/.*on TCP port \([0-9]*\)$/\1/p' "$tmp/host.err")

# browse finds it (other services may come and go, so only ours is checked). One browse lists
# what it saw in its window; browse again until the host is listed, for up to 60 s.
listed="{\"id\":\"$label\",\"name\":\"$label\"}"
for _ in $(seq 1 30); do
    found=$("$orvane" sync browse --seconds 2)
    case $found in *"$listed"*) break ;; esac
done
case $found in
    *"$listed"*) check "browse" ok ok ;;
    *) check "browse lists the host" "$label" "$found" ;;
esac

# send by service name and by address; the host prints each blueprint received
"$orvane" sync send --service "$label" "$code"; check "send by service" 0 $?
wait_for "$tmp/host.out" "Golden Arena"
check "host received" "$canonical" "$(sed -n 1p "$tmp/host.out")"
printf '%s' "$club" | "$orvane" sync send "127.0.0.1:$port" -; check "send JSON by address" 0 $?
wait_for "$tmp/host.out" "Ultraviolet Club"
check "host received JSON" "$club" "$(sed -n 2p "$tmp/host.out")"

# a listening peer gets what the host broadcasts from its standard input; it listens until the
# broadcast has arrived (its bound only ends a run that went wrong)
"$orvane" sync send --service "$label" --listen --seconds 300 "$code" >"$tmp/listen.out" &
listen_pid=$!
# The host has printed two blueprints already; the listener's own code is the third line, and
# only once it is there is the listener certain to be connected for the broadcast.
wait_for_lines "$tmp/host.out" 3
check "host received the listener's code" "$canonical" "$(sed -n 3p "$tmp/host.out")"
echo "$club" >&3
wait_for "$tmp/listen.out" "Ultraviolet Club"
kill "$listen_pid" 2>/dev/null
wait "$listen_pid" 2>/dev/null
check "listener got the broadcast" "$club" "$(cat "$tmp/listen.out")"
wait_for "$tmp/host.err" "Broadcasted"
check "broadcast status" "Broadcasted 105 B to 3 peer(s)" "$(grep Broadcasted "$tmp/host.err")"

# failures: bad input, no such service, nobody listening, no daemon
"$orvane" sync send "127.0.0.1:$port" "OV3D-00000000-AAAA" 2>/dev/null; check "bad code" 1 $?
"$orvane" sync send "127.0.0.1" "$code" 2>/dev/null; check "no port" 2 $?
"$orvane" sync send --service "Nobody $$" "$code" 2>/dev/null; check "unknown service" 1 $?
kill "$host_pid"; wait "$host_pid" 2>/dev/null; host_pid=
"$orvane" sync send "127.0.0.1:$port" "$code" 2>/dev/null; check "host gone" 1 $?
err=$(DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/no-bus" "$orvane" sync host 2>&1); status=$?
check "no daemon status" 1 "$status"
check "no daemon message" "Bonjour unavailable: Daemon not running" "$err"

finish
