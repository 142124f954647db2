#!/usr/bin/env bash
# Installs what is missing, builds, makes a demonstration installation in ./demo when there is
# none, and starts the program from demo/PROG.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
# The program needs a display: without one, say so (xvfb-run is installed now) before building.
./scripts/check-display.sh

build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALVESTRA_BENCH=OFF >/dev/null
# Only the program and the installation tool: the tests are built by ./test.sh.
cmake --build "$build" -j"$(nproc)" --target kalvestra kalvestra-admin

demo=$PWD/demo
if [ ! -e "$demo/BAZY/instalacja.ini" ]; then
    password_file=$(mktemp)
    trap 'rm -f "$password_file"' EXIT
    # The demonstration installation's initial password, also given in the README.
    printf '%s\n' 'kalvestra1' >"$password_file"
    "$build/tools/kalvestra-admin" init --root "$demo" --initial-password-file "$password_file"
else
    # An installation made by an earlier version gets the report layouts it lacks; layouts
    # already there, adjusted or not, stay as they are.
    "$build/tools/kalvestra-admin" layouts --root "$demo" >/dev/null
fi

program="$PWD/$build/src/app/kalvestra"
if [ ! -x "$program" ]; then
    echo "The demonstration installation is ready in $demo; the program kalvestra itself is not built yet."
    exit 0
fi
cd "$demo/PROG"
exec "$program"
