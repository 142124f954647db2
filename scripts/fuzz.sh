#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz, runs the seeds and kept findings of each target once, then fuzzes every target
# for SECONDS seconds, all at the same time, the cores shared out among them. Exits 1 when an
# input crashes a target, hangs it or breaks what it checks; inputs found so are kept in
# build-fuzz/findings/<target>/. See fuzz/README.md. Not part of ./test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh SECONDS   (every target runs for SECONDS seconds)" >&2
    exit 2
fi

# clang and its libFuzzer runtime besides what the build needs
scripts/install-deps.sh clang libclang-rt-dev

build=build-fuzz
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Debug keeps Q_ASSERT on; -O1 keeps the runs fast enough.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DKALVESTRA_FUZZ=ON -DKALVESTRA_BENCH=OFF -DKALVESTRA_WERROR=ON >/dev/null
cmake --build "$build" --target fuzz

targets=()
for dir in fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
done
workers=$(( $(nproc) / ${#targets[@]} ))
export UBSAN_OPTIONS=print_stacktrace=1
# The targets write a scratch file per input, into memory where there is a place for it (faster
# than a disk that syncs each one); forked workers that end leave their scratch folders behind,
# so all of them go into one folder removed at the end.
base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    base=/dev/shm
fi
scratch=$(mktemp -d "$base/kalvestra-fuzz.XXXXXX")
start=$(mktemp)
trap 'rm -rf "$scratch" "$start"' EXIT
export TMPDIR=$scratch
mkdir -p "$build/logs"
failed=0

# The seeds and the inputs that once broke a target run first, one by one: a forked run would
# pass over one that crashes.
fuzzing=()
for t in "${targets[@]}"; do
    mkdir -p "$build/findings/$t"
    inputs=(fuzz/corpus/"$t"/*)
    if [ -d "fuzz/findings/$t" ]; then
        inputs+=(fuzz/findings/"$t"/*)
    fi
    if "$build/fuzz/fuzz_$t" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/findings/$t/" \
        "${inputs[@]}" >"$build/logs/$t.replay.log" 2>&1; then
        fuzzing+=("$t")
    else
        failed=1
        echo "$t: FINDING in a kept input (log $build/logs/$t.replay.log)"
        grep -E '^Running: ' "$build/logs/$t.replay.log" | tail -n 1 | sed 's/^Running: /    input: /'
        grep -m 3 -E '^(FINDING|SUMMARY)|runtime error' "$build/logs/$t.replay.log" | sed 's/^/    /' || true
    fi
done

pids=()
for t in "${fuzzing[@]}"; do
    mkdir -p "$build/corpus/$t"
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix="$build/findings/$t/")
    if [ -f "fuzz/$t.dict" ]; then
        args+=(-dict="fuzz/$t.dict")
    fi
    if [ "$workers" -gt 1 ]; then
        # Forked workers would otherwise pass over hangs and memory exhaustion.
        args+=(-fork="$workers" -ignore_timeouts=0 -ignore_ooms=0)
    fi
    # New inputs go to the build folder's corpus; the seeds in the repository stay as they are.
    "$build/fuzz/fuzz_$t" "${args[@]}" "$build/corpus/$t" "fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1 &
    pids+=($!)
done
echo "Running ${#fuzzing[@]} fuzz targets for $seconds s each, $(( workers > 1 ? workers : 1 )) process(es) each;" \
     "logs in $build/logs/"

for i in "${!fuzzing[@]}"; do
    t=${fuzzing[$i]}
    if wait "${pids[$i]}"; then
        echo "$t: no finding"
    else
        failed=1
        echo "$t: FINDING (log $build/logs/$t.log)"
        grep -m 3 -E '^(FINDING|SUMMARY)|runtime error' "$build/logs/$t.log" | sed 's/^/    /' \
            || tail -n 3 "$build/logs/$t.log" | sed 's/^/    /'
        find "$build/findings/$t" -type f -newer "$start" | sed 's/^/    input: /'
    fi
done
exit "$failed"
