#!/usr/bin/env bash
# Starts a private D-Bus system bus and an avahi-daemon that sees only the loopback interface,
# for tests of DNS-SD against the real daemon. Nothing is announced on any other interface.
#
#   source scripts/services/avahi-loopback.sh && avahi_loopback_start DIR
#       exports DBUS_SYSTEM_BUS_ADDRESS (libdbus, so the Avahi client library and avahi-utils,
#       follow it to the private bus) and records the two pids in DIR; returns non-zero with a
#       message on stderr when the daemon does not come up.
#   avahi_loopback_stop DIR
#       stops both; safe to call twice and from an EXIT trap.
#
# Why the details:
# - A private bus, not the machine's: the test daemon must not meet a system avahi-daemon, and
#   a fresh CI machine has no system bus at all. Its policy lets any local user own names,
#   which is harmless on a socket only this run knows.
# - allow-interfaces=lo, use-ipv6=no: mDNS stays on 127.0.0.1. The kernel marks lo as not
#   multicast-capable by default and avahi skips such interfaces, so the flag is switched on
#   (root is needed for that). It stays on after stop: it only lets multicast use lo, and
#   switching it off could pull lo from under another run's daemon on the same machine.
# - --no-chroot --no-drop-root: the daemon must reach the bus socket in DIR, outside its chroot.
# - avahi-daemon keeps its pid file and socket in /run/avahi-daemon, where a daemon of the
#   machine (Debian starts one when the package is installed) keeps its own. Ours therefore runs
#   in a private mount namespace with its own empty /run/avahi-daemon, and leaves the machine's
#   daemon alone. Where that is not allowed (not root), ours starts only if no other runs.

avahi_loopback_start() {
    local dir=$1
    mkdir -p "$dir"
    local isolate=()
    if [ "$(id -u)" -eq 0 ] && mkdir -p /run/avahi-daemon &&
        unshare --mount --propagation private true 2>/dev/null; then
        isolate=(unshare --mount --propagation private sh -c
                 'mount -t tmpfs orvane-avahi /run/avahi-daemon && exec "$@"' avahi-loopback)
    elif avahi-daemon --check 2>/dev/null; then
        echo "avahi-loopback: an avahi-daemon is already running on this machine;" \
             "run as root, or stop it, to test against a loopback-only daemon" >&2
        return 1
    fi

    if ! ip link show lo | grep -q MULTICAST; then
        ip link set lo multicast on || {
            echo "avahi-loopback: cannot enable multicast on lo (needs root)" >&2
            return 1
        }
    fi

    cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
CONF
    cat >"$dir/avahi-daemon.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=0
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
publish-addresses=yes
[reflector]
enable-reflector=no
CONF

    dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid >"$dir/dbus.pid" || return 1
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/system_bus_socket"

    "${isolate[@]}" avahi-daemon --file="$dir/avahi-daemon.conf" --no-chroot --no-drop-root \
        --no-proc-title >"$dir/avahi.log" 2>&1 &
    echo $! >"$dir/avahi.pid"

    local i
    for i in $(seq 1 100); do
        if grep -q "Server startup complete" "$dir/avahi.log"; then return 0; fi
        if ! kill -0 "$(cat "$dir/avahi.pid")" 2>/dev/null; then break; fi
        sleep 0.1
    done
    echo "avahi-loopback: avahi-daemon did not start:" >&2
    cat "$dir/avahi.log" >&2
    return 1
}

avahi_loopback_stop() {
    local dir=$1 pidfile
    for pidfile in "$dir/avahi.pid" "$dir/dbus.pid"; do
        if [ -s "$pidfile" ]; then
            kill "$(cat "$pidfile")" 2>/dev/null || true
            rm -f "$pidfile"
        fi
    done
}
