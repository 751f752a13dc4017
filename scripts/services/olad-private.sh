#!/usr/bin/env bash
# Starts a private OLA daemon (olad) for tests of DMX input against the real daemon, inside the
# private network namespace the caller runs in: Art-Net on loopback, sACN (E1.31) on a veth pair
# that exists only in that namespace, every other plugin off.
#
#   source scripts/services/olad-private.sh && olad_private_start DIR
#       (as root, inside `unshare --net`) brings up lo and the veth pair, starts olad as the
#       olad user with its configuration in DIR, patches the inputs and exports:
#         OLAD_TEST_CLIENT_UNIVERSE   fed by OLA's own clients (ola_streaming_client -u N)
#         OLAD_TEST_ARTNET_UNIVERSE   Art-Net input on 127.0.0.1:6454, Art-Net port-address N
#         OLAD_TEST_SACN_UNIVERSE     E1.31 input on the veth end OLAD_TEST_SACN_LISTEN; send
#                                     from OLAD_TEST_SACN_SOURCE (the other end) to the
#                                     universe's multicast group
#         OLAD_TEST_DIR               DIR, for olad_private_restart
#       Returns non-zero with a message on stderr when any of it fails.
#   olad_private_stop DIR       stops olad; safe to call twice and from an EXIT trap.
#   olad_private_restart DIR    stops olad and starts it again with the same configuration.
#
# Why the details:
# - olad refuses to run as root: it runs as the olad user the package creates (setpriv), with
#   DIR writable by it. Its first run writes one ola-*.conf per plugin, mostly enabled; that run
#   is stopped, everything but Art-Net and E1.31 switched off, and olad started again.
# - --no-http --no-register-with-dns-sd: no web server and no DNS-SD announcement in tests.
# - The namespace must be private: olad is refused if any interface but lo was already there.
# - E1.31 refuses loopback, hence the veth pair. Its two ends share the namespace, so a packet
#   from one end's address arrives on the other with a local source address: accept_local and
#   no reverse-path filter let the kernel deliver it.

olad_private_start() {
    local dir=$1
    if [ "$(id -u)" -ne 0 ]; then
        echo "olad-private: must run as root inside a private network namespace (unshare --net)" >&2
        return 1
    fi
    if ip -o link show | grep -qv ': lo:'; then
        echo "olad-private: this network namespace has interfaces besides lo;" \
             "run inside a fresh one (unshare --net) so olad never sees a real network" >&2
        return 1
    fi
    if ! getent passwd olad >/dev/null; then
        echo "olad-private: no olad user (install the ola package)" >&2
        return 1
    fi
    ip link set lo up
    ip link add tdmx0 type veth peer name tdmx1
    ip addr add 10.231.0.1/24 dev tdmx0
    ip addr add 10.231.0.2/24 dev tdmx1
    ip link set tdmx0 up
    ip link set tdmx1 up
    local conf
    for conf in all tdmx0 tdmx1; do
        echo 1 >"/proc/sys/net/ipv4/conf/$conf/accept_local"
        echo 0 >"/proc/sys/net/ipv4/conf/$conf/rp_filter"
    done

    mkdir -p "$dir/config"
    chown -R olad "$dir"
    _olad_private_run "$dir" || return 1
    _olad_private_wait "$dir" 'ola_plugin_info' 'answer' || return 1
    olad_private_stop "$dir"

    for conf in "$dir"/config/ola-*.conf; do
        case $(basename "$conf") in ola-server.conf | ola-port.conf | ola-universe-*) continue ;; esac
        if grep -q '^enabled' "$conf"; then
            sed -i 's/^enabled = .*/enabled = false/' "$conf"
        else
            echo 'enabled = false' >>"$conf"
        fi
    done
    _olad_private_set "$dir/config/ola-artnet.conf" enabled true
    _olad_private_set "$dir/config/ola-artnet.conf" ip 127.0.0.1
    _olad_private_set "$dir/config/ola-artnet.conf" use_loopback true
    _olad_private_set "$dir/config/ola-e131.conf" enabled true
    _olad_private_set "$dir/config/ola-e131.conf" ip 10.231.0.1
    chown -R olad "$dir"

    export OLAD_TEST_CLIENT_UNIVERSE=1 OLAD_TEST_ARTNET_UNIVERSE=2 OLAD_TEST_SACN_UNIVERSE=3
    export OLAD_TEST_SACN_LISTEN=10.231.0.1 OLAD_TEST_SACN_SOURCE=10.231.0.2
    export OLAD_TEST_DIR=$dir
    _olad_private_up "$dir"
}

olad_private_restart() {
    olad_private_stop "$1"
    _olad_private_up "$1"
}

olad_private_stop() {
    local dir=$1 pid
    [ -f "$dir/olad.pid" ] || return 0
    pid=$(cat "$dir/olad.pid")
    rm -f "$dir/olad.pid"
    kill "$pid" 2>/dev/null || true
    # olad ends within a second on SIGTERM; a hung one is killed after 20 s.
    local i
    for ((i = 0; i < 200; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
}

# Starts olad on the final configuration and patches the inputs to their universes.
_olad_private_up() {
    local dir=$1
    _olad_private_run "$dir" || return 1
    _olad_private_wait "$dir" 'ola_dev_info' 'ArtNet' || return 1
    _olad_private_wait "$dir" 'ola_dev_info' 'E1.31' || return 1
    local devices artnet e131
    devices=$(ola_dev_info)
    artnet=$(sed -n 's/^Device \([0-9]*\): ArtNet.*/\1/p' <<<"$devices" | head -n1)
    e131=$(sed -n 's/^Device \([0-9]*\): E1.31.*/\1/p' <<<"$devices" | head -n1)
    if [ -z "$artnet" ] || [ -z "$e131" ]; then
        echo "olad-private: olad shows no Art-Net or E1.31 device:" >&2
        echo "$devices" >&2
        return 1
    fi
    ola_patch -d "$artnet" -p 0 -i -u "$OLAD_TEST_ARTNET_UNIVERSE" &&
        ola_patch -d "$e131" -p 0 -i -u "$OLAD_TEST_SACN_UNIVERSE" || {
        echo "olad-private: ola_patch failed" >&2
        return 1
    }
}

_olad_private_run() {
    local dir=$1
    setpriv --reuid=olad --regid="$(id -g olad)" --clear-groups \
        olad -c "$dir/config" --no-http --no-register-with-dns-sd -l 3 \
        >>"$dir/olad.log" 2>&1 </dev/null &
    echo $! >"$dir/olad.pid"
}

# Polls COMMAND until its output contains WORD (olad answering, a device loaded): 30 s at most.
_olad_private_wait() {
    local dir=$1 command=$2 word=$3 i
    for ((i = 0; i < 300; i++)); do
        if [ "$word" = answer ]; then
            $command >/dev/null 2>&1 && return 0
        else
            $command 2>/dev/null | grep -q "$word" && return 0
        fi
        if ! kill -0 "$(cat "$dir/olad.pid")" 2>/dev/null; then
            echo "olad-private: olad ended; its log:" >&2
            tail -n 20 "$dir/olad.log" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "olad-private: olad did not come up within 30 s ($command); its log:" >&2
    tail -n 20 "$dir/olad.log" >&2
    return 1
}

_olad_private_set() {
    local file=$1 key=$2 value=$3
    if grep -q "^$key = " "$file"; then
        sed -i "s|^$key = .*|$key = $value|" "$file"
    else
        echo "$key = $value" >>"$file"
    fi
}
