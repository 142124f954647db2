#!/usr/bin/env bash
# A throw-away PostgreSQL server for the tests, listening only on a socket in its own folder.
#   scripts/test-postgres.sh start DIR   prints the conninfo of the server
#   scripts/test-postgres.sh restart DIR stops it (fast: every session ends) and starts it again
#   scripts/test-postgres.sh stop DIR    stops it and removes DIR
set -euo pipefail

cmd=${1:?start or stop}
dir=${2:?folder}
port=54329
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/pg_ctl" ] || { echo "PostgreSQL server programs not found" >&2; exit 1; }

as_owner() {
    # The server refuses to run as root; root runs it as the system's postgres user.
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

case "$cmd" in
start)
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    as_owner "$bindir/initdb" -D "$dir/data" -U kvtest --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
        || { cat "$dir/initdb.log" >&2; exit 1; }
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -p $port -c fsync=off -c max_connections=200" \
        start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    echo "host=$dir port=$port user=kvtest dbname=postgres"
    ;;
restart)
    as_owner "$bindir/pg_ctl" -D "$dir/data" -w -t 60 -m fast restart >/dev/null
    ;;
stop)
    if [ -d "$dir/data" ]; then
        as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|restart|stop DIR" >&2
    exit 2
    ;;
esac
