#!/usr/bin/env bash
# Inside a fresh network namespace (unshare --net): brings its loopback up and runs the command.
set -euo pipefail
ip link set lo up
exec "$@"
