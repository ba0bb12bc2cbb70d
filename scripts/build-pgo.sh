#!/usr/bin/env bash
# Builds the Release configuration with profile-guided optimization: an
# instrumented build first, a training run on the request corpus, then the
# build that uses the recorded profile. The training runs one request's
# work in process (echoRequest_bench) and the HTTP layer on loopback
# (httpserver under loadclient), each bounded in time.
#
#   scripts/build-pgo.sh [BUILD_DIR] [TARGET ...]
#
# BUILD_DIR defaults to build/pgo; the targets default to the server and
# the benchmarks. Afterwards, e.g.:
#   bench/e2e.sh --build build/pgo --rounds 5 --seconds 5 build/pgo/server/server
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/pgo}
[ $# -gt 0 ] && shift
corpus="$root/../shared/corpus"
[ -d "$corpus/soap11" ] || { echo "build-pgo.sh: no corpus at $corpus/soap11" >&2; exit 2; }
jobs=$(nproc)

echo "build-pgo.sh: instrumented build in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRT_BENCH=ON -DRT_PGO=GENERATE >/dev/null
cmake --build "$build" -j "$jobs" --target echoRequest_bench httpserver loadclient
find "$build" -name '*.gcda' -delete

echo "build-pgo.sh: training"
"$build/bench/echoRequest_bench" --benchmark_filter='^ours' --benchmark_min_time=0.3 >/dev/null
port=19391
while [ -n "$(ss -Hltn "sport = :$port" 2>/dev/null)" ] && [ $port -lt 19491 ]; do
    port=$((port + 1))
done
"$build/bench/httpserver" -url "http://127.0.0.1:$port" -t 3 >/dev/null &
serverpid=$!
sleep 0.3
"$build/bench/loadclient" -port "$port" -corpus "$corpus/soap11" -t 2 -w 10 >/dev/null
wait "$serverpid"

echo "build-pgo.sh: optimized build"
cmake -S "$root" -B "$build" -DRT_PGO=USE >/dev/null
if [ $# -eq 0 ]; then
    cmake --build "$build" -j "$jobs" --target server echoRequest_bench httpserver loadclient nullserver requestdrift
else
    cmake --build "$build" -j "$jobs" --target "$@"
fi
echo "build-pgo.sh: done ($build)"
