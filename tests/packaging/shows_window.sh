#!/usr/bin/env bash
# shows_window.sh CAPTION OTHER COMMAND...: runs COMMAND on the X display and succeeds when a
# window titled CAPTION comes within 30 seconds while none titled OTHER is there; the program is
# ended either way.
set -uo pipefail
caption=$1 other=$2
shift 2
"$@" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT
for _ in $(seq 300); do
    tree=$(xwininfo -root -tree 2>/dev/null)
    if grep -qF "\"$caption\"" <<<"$tree"; then
        if grep -qF "\"$other\"" <<<"$tree"; then
            echo "both \"$caption\" and \"$other\" shown" >&2
            exit 1
        fi
        exit 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the program ended before \"$caption\" was shown" >&2
        exit 1
    fi
    sleep 0.1
done
echo "no window \"$caption\"; the windows were:" >&2
xwininfo -root -tree >&2
exit 1
