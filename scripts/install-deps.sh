#!/usr/bin/env bash
# Installs every Debian package that building, testing and running KALVESTRA needs, and the
# packages named as arguments (scripts/fuzz.sh adds clang's). Does nothing when all of them are
# already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6svg6 libgl-dev
    libgcab-dev libsodium-dev libboost-dev libpq-dev libsqlite3-dev
    postgresql iso-codes qt6-translations-l10n
    gdal-bin cabextract gcab dbview poppler-utils xvfb xauth sqlite3
    dbus-daemon at-spi2-core python3-pyatspi
    dpkg-dev lintian x11-utils
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
