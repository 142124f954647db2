#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; the store tests run on SQLite and on a
# throw-away PostgreSQL server started for this run.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVESTRA_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

pgdir=$(mktemp -d /tmp/kalvestra-pg.XXXXXX)
trap 'scripts/test-postgres.sh stop "$pgdir"' EXIT
KALVESTRA_TEST_PG=$(scripts/test-postgres.sh start "$pgdir")
# The server's folder, for the soak that restarts it (alone, while no other test runs).
KALVESTRA_TEST_PG_DIR=$pgdir
export KALVESTRA_TEST_PG KALVESTRA_TEST_PG_DIR

ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
