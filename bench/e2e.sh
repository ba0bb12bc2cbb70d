#!/usr/bin/env bash
# e2e.sh - end-to-end requests/s of the echo server beside the null server.
#
# Runs the null server and "ours" (a server binary taking
# -url http://127.0.0.1:<port>) in interleaved rounds (null, ours, null,
# ours, ...), each against the load client replaying the request corpus for
# a fixed time. The server and the client are pinned to two separate CPUs.
# Prints every round, then each server's median requests/s, its median CPU
# time per request (from /proc/<pid>/task/*/schedstat of the server process,
# over the client's whole run) and the ratio ours / null of the medians.
#
#   bench/e2e.sh [--rounds N] [--seconds S] [--build DIR] [--corpus DIR]
#                [--cpus SERVER,CLIENT] [--port BASE] OURS_BINARY
#
# Until the echo server exists, give the null server (or httpserver) as
# OURS_BINARY. Loopback only; every process it starts is ended by its id.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
rounds=3
seconds=5
build="$repo/build/rel"
corpus="$repo/../shared/corpus/soap11"
ncpu=$(nproc)
cpus="$((ncpu > 2 ? ncpu - 2 : 0)),$((ncpu > 1 ? ncpu - 1 : 0))"
port=19400
warmup=50

usage() {
    sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
}
while [ $# -gt 1 ]; do
    case "$1" in
    --rounds) rounds=$2 ;;
    --seconds) seconds=$2 ;;
    --build) build=$2 ;;
    --corpus) corpus=$2 ;;
    --cpus) cpus=$2 ;;
    --port) port=$2 ;;
    *) usage ;;
    esac
    shift 2
done
[ $# -eq 1 ] || usage
ours=$1
nullserver="$build/bench/nullserver"
client="$build/bench/loadclient"
for f in "$ours" "$nullserver" "$client"; do
    [ -x "$f" ] || { echo "e2e.sh: $f is not an executable" >&2; exit 2; }
done
[ -d "$corpus" ] || { echo "e2e.sh: no corpus at $corpus" >&2; exit 2; }
[ "$rounds" -ge 1 ] && [ "$rounds" -le 50 ] || { echo "e2e.sh: --rounds 1..50" >&2; exit 2; }
[ "$seconds" -ge 1 ] && [ "$seconds" -le 600 ] || { echo "e2e.sh: --seconds 1..600" >&2; exit 2; }
servercpu=${cpus%,*}
clientcpu=${cpus#*,}

work=$(mktemp -d)
serverpid=""
cleanup() {
    if [ -n "$serverpid" ]; then
        kill "$serverpid" 2>/dev/null || true
        wait "$serverpid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Nanoseconds the process has run on a CPU, all its threads together.
cputime() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'
}

# A loopback port that nothing listens on, from $port upwards.
freeport() {
    local p=$port
    while [ -n "$(ss -Hltn "sport = :$p" 2>/dev/null)" ]; do
        p=$((p + 1))
    done
    echo "$p"
}

# One round: starts the server, runs the client, ends the server. Adds
# "rps cpu_us_per_request p50 p99 max replies refusals errors" to
# $work/<name>.txt and prints it as a row of the table.
round() {
    local r=$1 name=$2 binary=$3 p line cpu0 cpu1 n res
    p=$(freeport)
    port=$((p + 1))
    taskset -c "$servercpu" "$binary" -url "http://127.0.0.1:$p" >"$work/$name.log" 2>&1 &
    serverpid=$!
    # The client waits (at most 5 s) for the server to listen and warms up
    # first; the CPU time is taken around the whole client run.
    cpu0=$(cputime "$serverpid")
    line=$(taskset -c "$clientcpu" "$client" -port "$p" -corpus "$corpus" -t "$seconds" \
        -w "$warmup") || true
    cpu1=$(cputime "$serverpid")
    kill "$serverpid" 2>/dev/null || true
    wait "$serverpid" 2>/dev/null || true
    serverpid=""
    [ -n "$line" ] || { echo "e2e.sh: $name: the client reported nothing" >&2; exit 1; }
    n=$(sed -n 's/.*requests=\([0-9]*\).*/\1/p' <<<"$line")
    res=$(awk -v line="$line" -v cpu=$((cpu1 - cpu0)) -v n="$n" -v w="$warmup" 'BEGIN {
        split(line, kv, " ")
        for (i in kv) { split(kv[i], f, "="); v[f[1]] = f[2] }
        printf "%s %.1f %s %s %s %s %s %s\n", v["rps"], cpu / 1000 / (n + w), v["p50_us"],
            v["p99_us"], v["max_us"], v["replies"], v["refusals"], v["errors"]
    }')
    echo "$res" >>"$work/$name.txt"
    # shellcheck disable=SC2086
    printf "%-6s %-5s %9s %12s %9s %9s %9s %8s %8s %6s\n" "$r" "$name" $res
}

median() {
    sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'
}

echo "server CPU $servercpu, client CPU $clientcpu, $rounds rounds of ${seconds}s each"
printf "%-6s %-5s %9s %12s %9s %9s %9s %8s %8s %6s\n" round server req/s cpu_us/req \
    p50_us p99_us max_us replies refusals errors
: >"$work/null.txt"
: >"$work/ours.txt"
for r in $(seq 1 "$rounds"); do
    for name in null ours; do
        if [ "$name" = null ]; then bin=$nullserver; else bin=$ours; fi
        round "$r" "$name" "$bin"
    done
done

nullrps=$(cut -d' ' -f1 "$work/null.txt" | median)
oursrps=$(cut -d' ' -f1 "$work/ours.txt" | median)
nullcpu=$(cut -d' ' -f2 "$work/null.txt" | median)
ourscpu=$(cut -d' ' -f2 "$work/ours.txt" | median)
echo "median null: $nullrps req/s, $nullcpu us CPU/request"
echo "median ours: $oursrps req/s, $ourscpu us CPU/request"
awk -v o="$oursrps" -v n="$nullrps" 'BEGIN { printf "ratio ours/null: %.3f\n", (n > 0) ? o / n : 0 }'
