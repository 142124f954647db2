#!/usr/bin/env bash
# The long crash test: for each kind of operation (save, edit, correct, delete, control,
# dispatch) a driver killed with SIGKILL at 100 random points, on SQLite and on a throw-away
# PostgreSQL server, each kill followed by the check of the database and the user's next login.
# Prints the kills survived per kind and engine at the end. The short variant runs in ./test.sh.
#   scripts/crash.sh [RUNS]     (100 unless given; KALVESTRA_CRASH_SEED repeats a run)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-100}
build=${KALVESTRA_CRASH_BUILD:-build-crash-run}
# A build folder made before (KALVESTRA_CRASH_BUILD) is used as it is configured.
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tst_crash_short kalvestra_driver kalvestra_soakcheck

pgdir=$(mktemp -d /tmp/kalvestra-crash-pg.XXXXXX)
logs=$(mktemp -d /tmp/kalvestra-crash-logs.XXXXXX)
trap 'scripts/test-postgres.sh stop "$pgdir"' EXIT
KALVESTRA_TEST_PG=$(scripts/test-postgres.sh start "$pgdir")
export KALVESTRA_TEST_PG QT_QPA_PLATFORM=offscreen KALVESTRA_CRASH_RUNS=$runs
# Qt Test ends a test function after five minutes unless told otherwise.
export QTEST_FUNCTION_TIMEOUT=7200000

status=0
for engine in sqlite postgresql; do
    echo "== $engine"
    if ! KALVESTRA_TEST_ENGINE=$engine "$build/tests/soak/tst_crash_short" -maxwarnings 0 >"$logs/$engine.out" 2>&1; then
        status=1
        grep -E "^FAIL|BŁĄD" "$logs/$engine.out" || tail -n 20 "$logs/$engine.out"
    fi
    grep -hoE "seed [0-9]+ \(KALVESTRA_CRASH_SEED" "$logs/$engine.out" | head -n 1 || true
done

echo
echo "Kills survived per kind and engine (logs in $logs):"
for engine in sqlite postgresql; do
    grep -hoE "kills survived: .*" "$logs/$engine.out" | sed 's/^kills survived: //' || echo "$engine: no figures"
done
[ "$status" -eq 0 ] && echo "crash: OK" || echo "crash: FAILED"
exit "$status"
