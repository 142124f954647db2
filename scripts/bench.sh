#!/usr/bin/env bash
# The performance table as one command: builds the benchmarks, makes their data once into a cache
# folder, runs each line as paired runs (KALVESTRA, then its peer, RUNS times) and prints the
# medians. See bench/README.md.
#
#   scripts/bench.sh [--line N]... [--growth] [--quick] [--runs R] [--sizes "N..."]
#                    [--build DIR] [--cache DIR] [--postgresql CONNINFO]
#
# Without --line and --growth every line and the growth table are run. --quick: one run of each,
# the large sizes a tenth (the growth table at 10 000 and 100 000). --postgresql names a server where
# the benchmarks may create and drop databases; without it a throw-away server is started (its
# programs found as scripts/test-postgres.sh finds them) and stopped at the end.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=$repo/build-bench
cache=
runs=5
quick=0
growth=0
lines=()
sizes=
server=

usage() {
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

while [ $# -gt 0 ]; do
    case "$1" in
    --line) lines+=("${2:?}"); shift 2 ;;
    --growth) growth=1; shift ;;
    --quick) quick=1; shift ;;
    --runs) runs=${2:?}; shift 2 ;;
    --sizes) sizes=${2:?}; shift 2 ;;
    --build) build=${2:?}; shift 2 ;;
    --cache) cache=${2:?}; shift 2 ;;
    --postgresql) server=${2:?}; shift 2 ;;
    *) usage ;;
    esac
done
if [ ${#lines[@]} -eq 0 ] && [ $growth -eq 0 ]; then
    lines=(1 2 3 4 5 6 7 8)
    growth=1
fi
if [ $quick -eq 1 ]; then
    runs=1
    insert_rows=10000 import_reports=10000 export_reports=100000 register_sizes="10000 100000"
    : "${sizes:=10000 100000}"
else
    insert_rows=100000 import_reports=100000 export_reports=1000000 register_sizes="100000 1000000"
    : "${sizes:=10000 100000 1000000}"
fi

# The peers beside the build's own packages, installed when missing as ./test.sh installs those.
"$repo/scripts/install-deps.sh" pgdbf time
for tool in sqlite3 psql /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (see bench/README.md)" >&2; exit 1; }
done

echo "building in $build ..." >&2
mkdir -p "$build"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/bench-configure.log" 2>&1 \
    || { cat "$build/bench-configure.log" >&2; exit 1; }
cmake --build "$build" -j"$(nproc)" --target kalvestra-admin bench_data store_bench control_bench register_bench \
    dispatch_bench export_bench startup_bench bare_qt_bench >"$build/bench-build.log" 2>&1 \
    || { tail -n 30 "$build/bench-build.log" >&2; exit 1; }
admin=$build/tools/kalvestra-admin
bench=$build/bench
export bench runs

work=$(mktemp -d /tmp/kv-bench.XXXXXX)
pgdir=
cleanup() {
    if [ -n "$pgdir" ]; then "$repo/scripts/test-postgres.sh" stop "$pgdir" || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
echo kalvestra1 >"$work/password"

# The data depend only on their generator: a new generator makes a cache folder of its own.
stamp=$(cat "$repo/bench/reportdata.cpp" "$repo/bench/reportdata.h" "$repo/bench/bench_data.cpp" | sha1sum | cut -c1-12)
cache=${cache:-$build/bench-cache}/$stamp
mkdir -p "$cache"

postgres() {
    if [ -z "$server" ]; then
        pgdir=$(mktemp -d /tmp/kv-bench-pg.XXXXXX)
        server=$("$repo/scripts/test-postgres.sh" start "$pgdir")
    fi
    export server
}

sql() { PGOPTIONS='-c client_min_messages=warning' psql -X -q -v ON_ERROR_STOP=1 -d "$server" -c "$1" >/dev/null; }

# An installation of N reports with its dBase folder, made once.
reports() {
    local n=$1 root=$cache/reports-$1
    if [ ! -e "$root/.complete" ]; then
        echo "making $n reports in $root ..." >&2
        rm -rf "$root"
        "$admin" init --root "$root" --initial-password-file "$work/password" >/dev/null
        "$bench/bench_data" --root "$root" --reports "$n" --dbf "$root/dbf"
        touch "$root/.complete"
    fi
    echo "$root"
}

# measure LOG COMMAND...: runs the command, its output into LOG; sets ms (wall time) and mb (peak
# resident memory of the command, the largest of its processes).
measure() {
    local log=$1 start end
    shift
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$log.peak" "$@" >"$log" 2>&1 || { echo "failed: $*; see $log" >&2; tail -n 5 "$log" >&2; return 1; }
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    mb=$(tail -n 1 "$log.peak" | awk '{printf "%.1f", $1 / 1024}')
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# row LINE WORK SIZE OURS_MS OURS_MB PEER PEER_MS PEER_MB
row() {
    local ratio=-
    [ -n "$7" ] && [ "$7" != - ] && ratio=$(awk -v a="$4" -v b="$7" 'BEGIN {if (b > 0) printf "%.2f", a / b; else printf "-"}')
    printf '%-6s %-46s %9s %11s %9s  %-16s %11s %9s %7s\n' "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$8" "$ratio"
}

header() {
    printf '\n%s (medians of %s paired runs; %s cores)\n' "$1" "$runs" "$(nproc)"
    printf '%-6s %-46s %9s %11s %9s  %-16s %11s %9s %7s\n' line work size "ours ms" "ours MB" peer "peer ms" \
        "peer MB" ratio
}

# Line 1: bulk insert on SQLite; store_bench runs the program, then the sqlite3 CLI, in each run.
line1() {
    local ours=() peer=() i
    for ((i = 0; i < runs; i++)); do
        "$bench/store_bench" insert "$insert_rows" >"$work/insert.log"
        ours+=("$(awk '/bulk insert/ {print $(NF - 2)}' "$work/insert.log")")
        peer+=("$(awk '/bulk insert/ {print $(NF - 1)}' "$work/insert.log")")
    done
    row 1 "bulk insert, one transaction, SQLite" "$insert_rows" "$(median "${ours[@]}")" - sqlite3 \
        "$(median "${peer[@]}")" -
}

# The peer of an import into PostgreSQL: pgdbf | psql in one transaction, or else ogr2ogr.
pg_peer_name() {
    if command -v pgdbf >/dev/null; then echo "pgdbf | psql"
    elif command -v ogr2ogr >/dev/null; then echo "ogr2ogr -f PG"
    else echo -; fi
}

pg_peer() {
    local folder=$1 db=$2 f
    if command -v pgdbf >/dev/null; then
        {
            echo 'BEGIN;'
            for f in "$folder"/*.dbf; do pgdbf -s cp1250 -P -T "$f"; done
            echo 'COMMIT;'
        } | PGOPTIONS='-c client_min_messages=warning' psql -X -q -v ON_ERROR_STOP=1 -d "$server dbname=$db"
    else
        ogr2ogr -f PostgreSQL "PG:$server dbname=$db" "$folder"
    fi
}
export -f pg_peer

# import ENGINE REPORTS LINE: import-dbf --reports of the folder into a fresh installation, beside
# its peer into an empty database or file.
import_line() {
    local engine=$1 n=$2 line=$3 folder i peer
    folder=$(reports "$n")/dbf
    local ours_ms=() ours_mb=() peer_ms=() peer_mb=()
    if [ "$engine" = PostgreSQL ]; then
        postgres
        peer=$(pg_peer_name)
    else
        peer=-
        command -v ogr2ogr >/dev/null && peer="ogr2ogr -f SQLite"
    fi
    for ((i = 0; i < runs; i++)); do
        rm -rf "$work/target"
        if [ "$engine" = PostgreSQL ]; then
            sql "DROP DATABASE IF EXISTS kv_bench_import WITH (FORCE)"
            sql "CREATE DATABASE kv_bench_import"
            "$admin" init --root "$work/target" --postgresql "$server dbname=kv_bench_import" \
                --initial-password-file "$work/password" >/dev/null
        else
            "$admin" init --root "$work/target" --initial-password-file "$work/password" >/dev/null
        fi
        measure "$work/import.log" "$admin" import-dbf --root "$work/target" --from "$folder" --reports
        ours_ms+=("$ms") ours_mb+=("$mb")
        [ "$peer" = - ] && continue
        if [ "$engine" = PostgreSQL ]; then
            sql "DROP DATABASE IF EXISTS kv_bench_peer WITH (FORCE)"
            sql "CREATE DATABASE kv_bench_peer"
            # shellcheck disable=SC2016 # expanded by the inner shell
            measure "$work/peer.log" bash -c 'pg_peer "$0" kv_bench_peer' "$folder"
        else
            rm -f "$work/peer.db"
            measure "$work/peer.log" ogr2ogr -f SQLite "$work/peer.db" "$folder"
        fi
        peer_ms+=("$ms") peer_mb+=("$mb")
    done
    if [ "$peer" = - ]; then
        row "$line" "import-dbf --reports, $engine" "$n" "$(median "${ours_ms[@]}")" "$(median "${ours_mb[@]}")" \
            "(no peer found)" - -
    else
        row "$line" "import-dbf --reports, $engine" "$n" "$(median "${ours_ms[@]}")" "$(median "${ours_mb[@]}")" \
            "$peer" "$(median "${peer_ms[@]}")" "$(median "${peer_mb[@]}")"
    fi
}

# export REPORTS LINE: export-dbf of statki beside sqlite3 -csv (export_bench pairs the runs).
export_line() {
    local n=$1 line=$2 root
    root=$(reports "$n")
    "$bench/export_bench" --runs "$runs" --root "$root" >"$work/export.log"
    awk -v line="$line" '$1 == "SQLite" {printf "%s %s %.0f %s %.0f %s\n", line, $2, $4 * 1000, $5, $6 * 1000, $7}' \
        "$work/export.log" | while read -r l n ours_ms ours_mb peer_ms peer_mb; do
        row "$l" "export-dbf statki, SQLite" "$n" "$ours_ms" "$ours_mb" "sqlite3 -csv" "$peer_ms" "$peer_mb"
    done
}

# control UNSENT SENT LINE [RUNS]: the whole control (control_bench's sum of its steps, averaged
# over RUNS runs in one process, 3 unless given).
control() {
    local ms_list=() mb_list=() i
    for ((i = 0; i < runs; i++)); do
        measure "$work/control.log" "$bench/control_bench" "$1" "$2" "${4:-3}"
        ms_list+=("$(awk '$1 == "control" {print $2}' "$work/control.log")") mb_list+=("$mb")
    done
    row "$3" "control of $1 unsent beside $2 sent" "$1" "$(median "${ms_list[@]}")" "$(median "${mb_list[@]}")" - - -
}

# register REPORTS LINE: the slowest of register_bench's four searches (count + first 40 rows).
register() {
    local ms_list=() mb_list=() i
    for ((i = 0; i < runs; i++)); do
        measure "$work/register.log" "$bench/register_bench" "$1" 20
        ms_list+=("$(awk 'NR > 3 && NF >= 5 {print $NF}' "$work/register.log" | sort -g | tail -n 1)") mb_list+=("$mb")
    done
    row "$2" "register search, slowest of four" "$1" "$(median "${ms_list[@]}")" "$(median "${mb_list[@]}")" - - -
}

# dispatch REPORTS LINE [postgresql]: the whole dispatch (copies, marks, package) per engine, and
# the process's peak memory on SQLite.
dispatch() {
    local n=$1 line=$2 sqlite=() pg=() mb_list=() i args=()
    [ "${3:-}" = postgresql ] && { postgres; args=(--postgresql "$server"); }
    for ((i = 0; i < runs; i++)); do
        "$bench/dispatch_bench" "${args[@]}" "$n" 0 1 >"$work/dispatch.log"
        sqlite+=("$(awk '$1 == "whole" {print $2}' "$work/dispatch.log" | sed -n 1p)")
        pg+=("$(awk '$1 == "whole" {print $2}' "$work/dispatch.log" | sed -n 2p)")
        mb_list+=("$(awk '$1 == "peak" {print $3}' "$work/dispatch.log" | sed -n 1p)")
    done
    row "$line" "dispatch, SQLite" "$n" "$(median "${sqlite[@]}")" "$(median "${mb_list[@]}")" - - -
    [ ${#args[@]} -gt 0 ] && row "$line" "dispatch, PostgreSQL" "$n" "$(median "${pg[@]}")" - - - -
    return 0
}

# Line 8: the launch of startup_bench to the login window exposed, beside bare_qt_bench; on the
# desktop's display, else on a virtual one, else offscreen.
startup_runs() {
    local root=$1 i
    for ((i = 0; i < runs; i++)); do
        KALVESTRA_BENCH_LAUNCH_NS=$(date +%s%N) "$bench/startup_bench" "$root" 2>/dev/null | awk '/launch to/ {print "ours", $5}'
        KALVESTRA_BENCH_LAUNCH_NS=$(date +%s%N) "$bench/bare_qt_bench" 2>/dev/null | awk '/launch to/ {print "peer", $5}'
    done
}

line8() {
    local root=$cache/startup platform
    [ -e "$root" ] || "$admin" init --root "$root" --initial-password-file "$work/password" >/dev/null
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        platform=desktop
        startup_runs "$root" >"$work/startup.log"
    elif command -v xvfb-run >/dev/null; then
        platform=Xvfb
        # xvfb-run is a POSIX shell script, which does not pass exported functions on.
        QT_QPA_PLATFORM=xcb xvfb-run -a bash -c "$(declare -f startup_runs); startup_runs \"\$0\"" "$root" \
            >"$work/startup.log"
    else
        platform=offscreen
        QT_QPA_PLATFORM=offscreen startup_runs "$root" >"$work/startup.log"
    fi
    # shellcheck disable=SC2046
    row 8 "launch to login window exposed ($platform)" - "$(median $(awk '$1 == "ours" {print $2}' "$work/startup.log"))" \
        - "bare Qt widget" "$(median $(awk '$1 == "peer" {print $2}' "$work/startup.log"))" -
}

if [ ${#lines[@]} -gt 0 ]; then
    header "Performance table"
    for line in "${lines[@]}"; do
        case "$line" in
        1) line1 ;;
        2) import_line PostgreSQL "$import_reports" 2 ;;
        3) import_line SQLite "$import_reports" 3 ;;
        4) export_line "$export_reports" 4 ;;
        5) for sent in 0 40000 190000; do control 10000 "$sent" 5; done ;;
        6) for n in $register_sizes; do register "$n" 6; done ;;
        7) dispatch 10000 7 postgresql; dispatch 90000 7 ;;
        8) line8 ;;
        *) echo "no line $line" >&2; exit 2 ;;
        esac
    done
fi

if [ $growth -eq 1 ]; then
    header "Growth"
    for n in $sizes; do
        control "$n" 0 G 1
        dispatch "$n" G
        register "$n" G
        export_line "$n" G
        import_line SQLite "$n" G
        import_line PostgreSQL "$n" G
    done
fi
