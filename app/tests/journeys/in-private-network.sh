#!/usr/bin/env bash
# Inside a fresh network namespace (unshare --net): brings its loopback up and runs the command on
# an X server of its own. An X server outside the namespace is reachable only through its socket
# file under /tmp/.X11-unix, which the application then depends on; one started in here listens on
# the namespace's own abstract socket as well.
set -euo pipefail
ip link set lo up
exec "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/with-xvfb" "$@"
