#!/usr/bin/env bash
# The long soak: four driver processes of two users on one port, 1 000 saves each with edits,
# corrections, deletions, two controls and two dispatches, on SQLite and on a throw-away
# PostgreSQL server; then the check of their logs and of the database. Prints the saves per
# second of each process on each engine at the end. The short variant runs in ./test.sh.
#   scripts/soak.sh [SAVES]     (1000 unless given)
set -euo pipefail
cd "$(dirname "$0")/.."

saves=${1:-1000}
build=${KALVESTRA_SOAK_BUILD:-build-soak-run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tst_soak_short kalvestra_driver kalvestra_soakcheck

pgdir=$(mktemp -d /tmp/kalvestra-soak-pg.XXXXXX)
logs=$(mktemp -d /tmp/kalvestra-soak-logs.XXXXXX)
trap 'scripts/test-postgres.sh stop "$pgdir"' EXIT
KALVESTRA_TEST_PG=$(scripts/test-postgres.sh start "$pgdir")
export KALVESTRA_TEST_PG QT_QPA_PLATFORM=offscreen
export KALVESTRA_SOAK_SAVES=$saves KALVESTRA_SOAK_ROUNDS=2 KALVESTRA_SOAK_TIMEOUT=3600 KALVESTRA_SOAK_LOGS=$logs
# Qt Test ends a test function after five minutes unless told otherwise.
export QTEST_FUNCTION_TIMEOUT=7200000

status=0
for engine in sqlite postgresql; do
    echo "== $engine"
    if ! KALVESTRA_TEST_ENGINE=$engine "$build/tests/soak/tst_soak_short" -maxwarnings 0 >"$logs/$engine.out" 2>&1; then
        status=1
        grep -E "FAIL|BŁĄD" "$logs/$engine.out" || tail -n 20 "$logs/$engine.out"
    fi
done

echo
echo "Saves per second per process (logs in $logs):"
for engine in sqlite postgresql; do
    grep -hoE "$engine-[0-9]+\.log: .*" "$logs/$engine.out" || echo "$engine: no figures"
done
[ "$status" -eq 0 ] && echo "soak: OK" || echo "soak: FAILED"
exit "$status"
