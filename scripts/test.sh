#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, checks the source
# format, then a normal build and an AddressSanitizer+UBSan build, each with
# warnings as errors and the whole CTest suite, then every fuzz target for a
# bounded time. Usage: scripts/test.sh
#   FUZZ_TOTAL_SECONDS=n  fuzz time shared by all targets (default 480): half
#                         to the whole-path target echoRequest_fuzz, the rest
#                         in equal parts to the others (at least 10 s each);
#                         the targets run side by side, one per core.
#   ECHO_SOAK_REQUESTS=n  requests of the server soak test (default 5000).
# Longer fuzz campaigns run outside CI; every target's seeds are replayed by
# the test suites in both builds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

"$root/scripts/deps.sh"

echo "== format check"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || true)
if [ -n "$files" ]; then
    clang-format --dry-run --Werror $files
fi

echo "== every fuzz target's seeds are replayed by a test"
for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" .cpp)
    if ! grep -rqF "\"$name\"" tests; then
        echo "no test replays fuzz/corpus/$name (see tests/rtFuzzCorpus.h)"
        exit 1
    fi
done

# Runs a command in a network namespace of its own with only loopback up, so
# that a test sending anything beyond loopback fails instead of reaching out.
in_netns() {
    if unshare --net true 2>/dev/null; then
        unshare --net -- sh -c 'ip link set lo up && exec "$@"' in_netns "$@"
    elif [ "${CI:-}" = true ]; then
        echo "in_netns: no network namespace here (needs root); CI must isolate tests" >&2
        return 1
    else
        echo "in_netns: WARNING: no network namespace (needs root); running unisolated" >&2
        "$@"
    fi
}

run_suite() {
    local dir=$1; shift
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" -j "$jobs"
    (cd "$dir" && in_netns ctest --output-on-failure -j "$jobs")
}

echo "== normal build"
run_suite build/ci-normal
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build/ci-sanitize -DRT_SANITIZE=ON -DRT_BENCH=OFF

fuzz_dir=build/ci-fuzz

# Runs one fuzz target for a number of seconds on a copy of its seeds.
# Prints the executions; on a failure the end of its log. Returns 0 or 1.
fuzz_one() {
    local name=$1 seconds=$2
    local corpus="fuzz/corpus/$name" log="$fuzz_dir/$name.log" work
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    if ! in_netns "$fuzz_dir/fuzz/$name" -max_total_time="$seconds" \
        -max_len=65536 -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$root/$fuzz_dir/" \
        -print_final_stats=1 "$work" >"$log" 2>&1; then
        tail -n 80 "$log"
        echo "fuzz target $name failed (full log: $log)"
        rm -rf "$work"
        return 1
    fi
    echo "-- $name: $(grep -E '^Done [0-9]+ runs' "$log" || echo 'no summary')"
    rm -rf "$work"
}

if ls fuzz/*_fuzz.cpp >/dev/null 2>&1; then
    echo "== fuzz targets"
    cmake -S "$root" -B "$fuzz_dir" -DRT_FUZZ=ON -DRT_BENCH=OFF \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    cmake --build "$fuzz_dir" -j "$jobs" --target fuzz_targets
    # The budget is fuzzing time: half to the whole-path target, the rest
    # shared by the others. The targets run side by side, one per core,
    # the whole-path target first.
    total=${FUZZ_TOTAL_SECONDS:-480}
    whole=echoRequest_fuzz
    names=$(ls fuzz/*_fuzz.cpp | xargs -n1 basename | sed 's/\.cpp$//' | grep -vx "$whole" || true)
    others=$(echo "$names" | grep -c . || true)
    share=$(( (total / 2) / (others > 0 ? others : 1) ))
    [ "$share" -ge 10 ] || share=10
    failed=0
    running=0
    for name in $whole $names; do
        seconds=$share
        [ "$name" = "$whole" ] && seconds=$(( total - share * others ))
        [ "$seconds" -ge 10 ] || seconds=10
        if [ "$running" -ge "$jobs" ]; then
            wait -n || failed=1
            running=$((running - 1))
        fi
        echo "-- $name for ${seconds}s"
        fuzz_one "$name" "$seconds" &
        running=$((running + 1))
    done
    while [ "$running" -gt 0 ]; do
        wait -n || failed=1
        running=$((running - 1))
    done
    if [ "$failed" -ne 0 ]; then
        echo "a fuzz target failed"
        exit 1
    fi
fi
echo "== all tests passed"
