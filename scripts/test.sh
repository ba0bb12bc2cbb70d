#!/usr/bin/env bash
# Builds and runs every test: installs what is missing, checks the source
# format, then a normal build and an AddressSanitizer+UBSan build, each with
# warnings as errors and the whole CTest suite, then every fuzz target for a
# bounded time. Usage: scripts/test.sh  (FUZZ_SECONDS=n to change the fuzz time)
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
if ls fuzz/*_fuzz.cpp >/dev/null 2>&1; then
    echo "== fuzz targets"
    cmake -S "$root" -B "$fuzz_dir" -DRT_FUZZ=ON -DRT_BENCH=OFF \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    cmake --build "$fuzz_dir" -j "$jobs"
    for src in fuzz/*_fuzz.cpp; do
        name=$(basename "$src" .cpp)
        corpus="fuzz/corpus/$name"
        work=$(mktemp -d)
        [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
        echo "-- $name for ${FUZZ_SECONDS:-60}s"
        log="$fuzz_dir/$name.log"
        if ! in_netns "$fuzz_dir/fuzz/$name" -max_total_time="${FUZZ_SECONDS:-60}" \
            -max_len=65536 -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$root/$fuzz_dir/" \
            -print_final_stats=1 "$work" >"$log" 2>&1; then
            tail -n 80 "$log"
            echo "fuzz target $name failed (full log: $log)"
            exit 1
        fi
        grep -E '^Done [0-9]+ runs' "$log" || true
        rm -rf "$work"
    done
fi
echo "== all tests passed"
