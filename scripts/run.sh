#!/usr/bin/env bash
# Runs the echo server on a fresh machine: installs what is missing, builds
# the Release configuration and starts the server in the foreground.
# Usage: scripts/run.sh [server options]
#   (default: -url http://127.0.0.1:9123; e.g. scripts/run.sh -trace)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

"$root/scripts/deps.sh"

build=build/release
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRT_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target server

if [ $# -eq 0 ]; then
    set -- -url http://127.0.0.1:9123
fi
echo "starting: $build/server/server $*"
exec "$build/server/server" "$@"
