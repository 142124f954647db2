#!/usr/bin/env bash
# The long soak: four driver processes of two users on one port, 1 000 saves each with edits,
# corrections, deletions, two controls and two dispatches, on SQLite and on a throw-away
# PostgreSQL server; then the check of their logs and of the database. Prints the saves per
# second of each process on each engine at the end. The short variant runs in ./test.sh.
#   scripts/soak.sh [SAVES]     (1000 unless given)
# The shared variant: workstations on the same reports, 4 on SQLite and 8 on PostgreSQL, each
# saving, editing, deleting, correcting and dispatching whichever reports the register lists
# for KALVESTRA_SOAK_SECONDS (300), with KALVESTRA_SOAK_KILLS (20) drivers killed with SIGKILL
# at random and started again; then the check of their logs, the database and every package for
# lost edits, writes behind refusals and packages out of step with their marks. With
# KALVESTRA_SOAK_PG_RESTARTS=N the PostgreSQL server is also restarted N times during its run
# (pg_ctl restart -m fast). Prints the checker's figures per engine (operations, saves per
# second, 99th percentile of a save, refusals per reason, faults).
#   scripts/soak.sh --shared
set -euo pipefail
cd "$(dirname "$0")/.."

shared=0
if [ "${1:-}" = "--shared" ]; then
    shared=1
    shift
fi
saves=${1:-1000}
build=${KALVESTRA_SOAK_BUILD:-build-soak-run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target tst_soak_short tst_soak_shared kalvestra_driver kalvestra_soakcheck

pgdir=$(mktemp -d /tmp/kalvestra-soak-pg.XXXXXX)
logs=$(mktemp -d /tmp/kalvestra-soak-logs.XXXXXX)
trap 'scripts/test-postgres.sh stop "$pgdir"' EXIT
KALVESTRA_TEST_PG=$(scripts/test-postgres.sh start "$pgdir")
export KALVESTRA_TEST_PG QT_QPA_PLATFORM=offscreen
# Qt Test ends a test function after five minutes unless told otherwise.
export QTEST_FUNCTION_TIMEOUT=7200000

if [ "$shared" -eq 1 ]; then
    export KALVESTRA_SOAK_SECONDS=${KALVESTRA_SOAK_SECONDS:-300} KALVESTRA_SOAK_KILLS=${KALVESTRA_SOAK_KILLS:-20}
    export KALVESTRA_SOAK_LOGS=$logs
    restarts=${KALVESTRA_SOAK_PG_RESTARTS:-0}
    bindir=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
    # The server's own user runs pg_ctl, as scripts/test-postgres.sh starts it.
    pg_ctl() {
        if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$bindir/pg_ctl" "$@"; else "$bindir/pg_ctl" "$@"; fi
    }
    status=0
    for run in sqlite:4 postgresql:8; do
        engine=${run%%:*}
        echo "== $engine, ${run##*:} workstations, $KALVESTRA_SOAK_SECONDS s, $KALVESTRA_SOAK_KILLS kills"
        restarter=
        if [ "$engine" = postgresql ] && [ "$restarts" -gt 0 ]; then
            (
                for i in $(seq "$restarts"); do
                    sleep $((KALVESTRA_SOAK_SECONDS / (restarts + 1)))
                    pg_ctl -D "$pgdir/data" -w -t 60 restart -m fast >>"$logs/restarts.log" 2>&1
                    echo "restart $i: $(date +%T)" >>"$logs/restarts.log"
                done
            ) &
            restarter=$!
        fi
        if ! env KALVESTRA_TEST_ENGINE="$engine" KALVESTRA_SOAK_DRIVERS="${run##*:}" \
            ${restarter:+KALVESTRA_SOAK_SERVER_RESTARTS=$restarts} "$build/tests/soak/tst_soak_shared" -maxwarnings 0 >"$logs/shared-$engine.out" 2>&1; then
            status=1
            grep -E "FAIL|BŁĄD" "$logs/shared-$engine.out" | head -n 50 || tail -n 20 "$logs/shared-$engine.out"
        fi
        [ -z "$restarter" ] || wait "$restarter"
        grep -hoE "liczby: .*" "$logs/shared-$engine.out" | head -n 1 || echo "$engine: no figures"
    done
    echo "(logs in $logs)"
    [ "$status" -eq 0 ] && echo "soak: OK" || echo "soak: FAILED"
    exit "$status"
fi
export KALVESTRA_SOAK_SAVES=$saves KALVESTRA_SOAK_ROUNDS=2 KALVESTRA_SOAK_TIMEOUT=3600 KALVESTRA_SOAK_LOGS=$logs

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
