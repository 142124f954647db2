#!/usr/bin/env bash
# Builds the Debian package kalvestra from a Release build in build-deb (prefix /usr) and prints
# the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build="build-deb"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DKALVESTRA_BENCH=OFF >/dev/null
# Only what the package holds; the tests are built and run by ./test.sh.
cmake --build "$build" -j"$(nproc)" --target kalvestra kalvestra-admin kalvestra_packaging_files
(cd "$build" && cpack -G DEB >/dev/null)
ls "$PWD/$build"/kalvestra_*.deb
