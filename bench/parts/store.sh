#!/usr/bin/env bash
# Store load, two ways, each against a local store of its own. Called by
# bench/run.sh with the Release build folder as $1; prints
# "figure NAME VALUE UNIT" lines.
#
# The burst: N simulated machines at once, each starting, refreshing ten
# times back to back and leaving. The cadence: N copies at the pace of real
# ones (a refresh every 12 s each, starts spread over the first 12 s) for
# KELVANE_BENCH_STORE_SECONDS (default 48), for each N of
# KELVANE_BENCH_STORE_COPIES (default 100 1000 5000), four ways side by side
# on one primary with a replica: counting rows (the statements of a store
# without the kept counts), the kept counts on a fresh connection per duty,
# on connections each copy keeps, and those with the reads on the replica;
# then what one statement of a refresh costs the primary.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:?usage: bench/parts/store.sh BUILD_DIR}" && pwd)
load=$build/bench/store/kelvane_store_load
cadence=$build/bench/store/kelvane_store_cadence
statement_cost=$build/bench/store/kelvane_store_statement_cost
if [ ! -x "$load" ] || [ ! -x "$cadence" ] || [ ! -x "$statement_cost" ]; then
  cmake --build "$build" --target kelvane_store_load kelvane_store_cadence \
    kelvane_store_statement_cost >&2
fi
unset KELVANE_STORE_PORT KELVANE_STORE_DATABASE

burst_dir=$build/bench/store/server
cadence_dir=$build/bench/store/cadence-server
replica_dir=$build/bench/store/cadence-replica
stop_all() {
  KELVANE_STORE_DIR=$burst_dir "$root/scripts/store.sh" down >&2 || true
  KELVANE_STORE_DIR=$replica_dir "$root/scripts/store.sh" down >&2 || true
  KELVANE_STORE_DIR=$cadence_dir "$root/scripts/store.sh" down >&2 || true
}
trap stop_all EXIT

# --- The burst ---------------------------------------------------------------
export KELVANE_STORE_DIR=$burst_dir
"$root/scripts/store.sh" up >&2

run() {
  "$load" --client "$KELVANE_STORE_DIR/client.ini" --admin "$KELVANE_STORE_DIR/admin.ini" "$@"
}

exact=1
largest_under_100=0
# The required runs print every figure and must end with exact rows; the
# others only find how far a refresh stays under 100 ms at p99.
for n in 1 10 20 50 100 200 300; do
  status=0
  out=$(run --machines "$n") || status=$?
  case $n in
    50 | 200)
      echo "$out"
      [ "$status" -eq 0 ] || exact=0
      ;;
    *) echo "$out" | grep -F "store_refresh_p99_ms_n$n " || true ;;
  esac
  p99=$(echo "$out" | awk -v name="store_refresh_p99_ms_n$n" '$2 == name { print $3 }')
  if [ -n "$p99" ] && awk -v v="$p99" 'BEGIN { exit !(v < 100) }'; then
    largest_under_100=$n
  fi
done
for n in 50 200; do
  run --machines "$n" --shared-empty || exact=0
done
echo "figure store_refresh_p99_under_100ms_largest_n $largest_under_100 machines"
"$root/scripts/store.sh" down >&2

# --- The cadence -------------------------------------------------------------
# Room for every copy's kept connection, served by a pool of threads; a
# binary log and a replica, as a store that has outgrown one server has.
export KELVANE_STORE_DIR=$cadence_dir KELVANE_STORE_MAX_CONNECTIONS=6000 KELVANE_STORE_THREADS=pool
KELVANE_STORE_BINLOG=on "$root/scripts/store.sh" up >&2
KELVANE_STORE_DIR=$replica_dir KELVANE_STORE_PRIMARY=$cadence_dir "$root/scripts/store.sh" up >&2
admin_cnf=$KELVANE_STORE_DIR/admin.cnf
# One database as a store before the migrations has it, one migrated.
mariadb --defaults-file="$admin_cnf" -e "CREATE DATABASE IF NOT EXISTS cadence_rows"
for file in schema grants seed; do
  mariadb --defaults-file="$admin_cnf" cadence_rows <"$root/sql/$file.sql"
done
KELVANE_STORE_DATABASE=cadence_counts "$root/scripts/store.sh" migrate >&2
mariadb --defaults-file="$admin_cnf" cadence_counts <"$root/sql/seed.sql"
server_pid=$(cat "$KELVANE_STORE_DIR/mysqld.pid")
replica_pid=$(cat "$replica_dir/mysqld.pid")

for n in ${KELVANE_BENCH_STORE_COPIES:-100 1000 5000}; do
  for way in rows counts kept replica; do
    options=(--database cadence_counts)
    case $way in
      rows) options=(--database cadence_rows) ;;
      replica)
        options+=(--read-host "127.0.0.1:$(cat "$replica_dir/port")" --replica-pid "$replica_pid") ;;
    esac
    "$cadence" --client "$KELVANE_STORE_DIR/client.ini" --admin "$KELVANE_STORE_DIR/admin.ini" \
      --server-pid "$server_pid" --way "$way" --copies "$n" \
      --seconds "${KELVANE_BENCH_STORE_SECONDS:-48}" "${options[@]}" || exact=0
  done
done
# What one statement of a refresh costs the primary, at the pace of 5000
# copies, with and without the query cache, prepared and as text, and
# without the pause; the median of three rounds.
"$statement_cost" --client "$KELVANE_STORE_DIR/client.ini" --admin "$KELVANE_STORE_DIR/admin.ini" \
  --database cadence_counts --server-pid "$server_pid" --rounds 3
echo "figure store_rows_exact $exact flag"
