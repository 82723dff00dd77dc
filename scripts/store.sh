#!/usr/bin/env bash
# A local store: a MariaDB server of its own for development, tests and
# benchmarks, listening on loopback only, on a port that is not the default,
# with its own socket.
#
#   scripts/store.sh up       start (creating and seeding it the first time)
#   scripts/store.sh down     stop it (SIGTERM, then wait for the server to exit)
#   scripts/store.sh seed     put the tables, grants and sample rows back
#   scripts/store.sh migrate  bring the database's tables up to date, keeping
#                             every row (sql/migrations/ in order; safe to run
#                             again)
#   scripts/store.sh status   say whether it runs; exit 0 when it does
#
# KELVANE_STORE_DIR    folder of the server (default var/store of the checkout)
# KELVANE_STORE_PORT   port (default: the port used last time, else the first
#                      free one from 33306)
# KELVANE_STORE_DATABASE  database (default lindor)
# KELVANE_STORE_MAX_CONNECTIONS  connections the server takes (default 600)
# KELVANE_STORE_THREADS  per-connection (default): a server thread for each
#                      connection; pool: a pool of threads serves them all
# KELVANE_STORE_BINLOG  on: the server keeps a binary log for replicas, and
#                      its first start creates their account (replicator,
#                      TLS only when TLS is on); off (default): no log
# KELVANE_STORE_PRIMARY  the folder of a running store with the binary log:
#                      this one is its replica, by MariaDB's own replication
#                      (read-only, the primary's accounts, certificate and
#                      rows, its client.ini that of the primary with
#                      read_hosts naming the replica)
# KELVANE_STORE_TLS    on (default): the server speaks TLS with a certificate
#                      for 127.0.0.1 and localhost, signed by a CA of its own
#                      (tls/ca.pem in the folder, made with openssl the first
#                      time); off: a server without TLS
#
# The folder holds client.ini, a [store] section that kelvane.ini can take
# as it is, with the client account's generated password and the TLS
# settings, and admin.ini and admin.cnf for the administrator. All three are
# readable by their owner alone.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=${KELVANE_STORE_DIR:-$root/var/store}
case "$dir" in /*) ;; *) dir=$PWD/$dir ;; esac
database=${KELVANE_STORE_DATABASE:-lindor}
data=$dir/data
socket=$dir/mysqld.sock
# A socket path must fit in 108 bytes; deep build folders get one in /tmp.
if [ ${#socket} -gt 100 ]; then
  socket=/tmp/kelvane-store-$(printf '%s' "$dir" | md5sum | cut -c1-12).sock
fi
pidfile=$dir/mysqld.pid
log=$dir/mysqld.log
# The server's temporary files stay in its own folder: servers that start
# side by side (test fixtures) share nothing in /tmp.
tmp=$dir/tmp
tls=${KELVANE_STORE_TLS:-on}
max_connections=${KELVANE_STORE_MAX_CONNECTIONS:-600}
threads=${KELVANE_STORE_THREADS:-per-connection}
tls_dir=$dir/tls
binlog=${KELVANE_STORE_BINLOG:-off}
primary=${KELVANE_STORE_PRIMARY:-}
case "$primary" in "" | /*) ;; *) primary=$PWD/$primary ;; esac
# A replica answers with the primary's certificate: clients check both alike.
if [ -n "$primary" ]; then tls_dir=$primary/tls; fi
port=
client_user=kelvane

umask 077

die() { echo "store: $*" >&2; exit 1; }

case "$database" in
  *[!A-Za-z0-9_]* | "") die "database name '$database' must be letters, digits and _" ;;
esac
case "$tls" in
  on | off) ;;
  *) die "KELVANE_STORE_TLS must be on or off" ;;
esac
case "$binlog" in
  on | off) ;;
  *) die "KELVANE_STORE_BINLOG must be on or off" ;;
esac
[[ "$max_connections" =~ ^[0-9]+$ ]] && [ "$max_connections" -ge 10 ] ||
  die "KELVANE_STORE_MAX_CONNECTIONS must be a number from 10"
case "$threads" in
  per-connection) thread_handling=one-thread-per-connection ;;
  pool) thread_handling=pool-of-threads ;;
  *) die "KELVANE_STORE_THREADS must be per-connection or pool" ;;
esac

server_pid() {
  [ -f "$pidfile" ] || return 1
  local pid
  pid=$(cat "$pidfile" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  # Only our own server: the pid must still belong to a server of this folder.
  { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF -- "--datadir=$data " || return 1
  echo "$pid"
}

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The first free port from $1 on (the one used last time when it is free).
choose_port() {
  local from=$1
  if [ "$from" -eq 33306 ] && [ -f "$dir/port" ] && port_free "$(cat "$dir/port")"; then
    cat "$dir/port"
    return
  fi
  local p
  for ((p = from; p < from + 100; p++)); do
    if port_free "$p"; then echo "$p"; return; fi
  done
  die "no free port from $from to $((from + 99))"
}

new_secret() { head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24; }

admin() { mariadb --defaults-file="$dir/admin.cnf" --default-character-set=utf8mb4 "$@"; }

# Waits until the server answers; false when it exited or never answered.
wait_ready() {
  local i
  for ((i = 0; i < 300; i++)); do
    if mariadb-admin --no-defaults --socket="$socket" --connect-timeout=1 ping >/dev/null 2>&1 ||
       mariadb-admin --defaults-file="$dir/admin.cnf" --connect-timeout=1 ping >/dev/null 2>&1; then
      return 0
    fi
    if [ "$i" -gt 20 ] && ! server_pid >/dev/null; then return 1; fi
    sleep 0.1
  done
  return 1
}

# The server's certificate for 127.0.0.1 and localhost and the CA that signs
# it, made once; the CA's key stays in the folder, readable by its owner alone.
make_certificates() {
  [ -f "$tls_dir/ca.pem" ] && [ -f "$tls_dir/server.pem" ] && [ -f "$tls_dir/server-key.pem" ] &&
    return 0
  mkdir -p "$tls_dir"
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  openssl req -x509 "${ec[@]}" -days 3650 -subj "/CN=Kelvane local store CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    -keyout "$tls_dir/ca-key.pem" -out "$tls_dir/ca.pem" 2>/dev/null ||
    die "openssl could not make the CA"
  openssl req "${ec[@]}" -subj "/CN=127.0.0.1" \
    -keyout "$tls_dir/server-key.pem" -out "$tls_dir/server.csr" 2>/dev/null ||
    die "openssl could not make the server's key"
  printf '%s\n' "subjectAltName=IP:127.0.0.1,DNS:localhost" "basicConstraints=CA:FALSE" \
    "keyUsage=digitalSignature" "extendedKeyUsage=serverAuth" >"$tls_dir/server.ext"
  openssl x509 -req -in "$tls_dir/server.csr" -CA "$tls_dir/ca.pem" -CAkey "$tls_dir/ca-key.pem" \
    -CAcreateserial -days 3650 -extfile "$tls_dir/server.ext" -out "$tls_dir/server.pem" 2>/dev/null ||
    die "openssl could not sign the server's certificate"
  rm -f "$tls_dir/server.csr" "$tls_dir/server.ext" "$tls_dir/ca.srl"
}

start_server() {
  local port=$1
  local as_root=() with_tls=() many_files=()
  # Every connection is a file; past the server's own reckoning, say how many.
  if [ "$max_connections" -gt 600 ]; then many_files=(--open-files-limit=$((max_connections * 2 + 1000))); fi
  if [ "$(id -u)" -eq 0 ]; then as_root=(--user=root); fi
  if [ "$tls" = on ]; then
    make_certificates
    with_tls=(--ssl-ca="$tls_dir/ca.pem" --ssl-cert="$tls_dir/server.pem"
      --ssl-key="$tls_dir/server-key.pem")
  fi
  local logging=(--skip-log-bin)
  if [ "$binlog" = on ]; then
    logging=(--log-bin="$dir/binlog" --server-id=1 --binlog-format=ROW)
  elif [ -n "$primary" ]; then
    logging=(--skip-log-bin --server-id="$port" --relay-log="$dir/relay" --read-only)
  fi
  rm -f "$socket" "$pidfile"
  mkdir -p "$tmp"
  echo "$tls" >"$dir/tls-mode"
  # The query cache on demand: only statements that ask for it (the counts
  # row, read at every refresh of every copy) are kept there, until their
  # table changes.
  setsid mariadbd --no-defaults "${as_root[@]}" "${with_tls[@]}" \
    --datadir="$data" --tmpdir="$tmp" --socket="$socket" --pid-file="$pidfile" \
    --log-error="$log" --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_bin \
    --max-connections="$max_connections" --max-connect-errors=1000000 --local-infile=0 \
    --thread-handling="$thread_handling" --thread-cache-size=600 --back-log=1024 \
    "${many_files[@]}" \
    --performance-schema=OFF --innodb-buffer-pool-size=64M \
    --query-cache-type=DEMAND --query-cache-size=1M \
    --innodb-flush-log-at-trx-commit=2 "${logging[@]}" --event-scheduler=ON \
    </dev/null >>"$log" 2>&1 &
  wait_ready && return 0
  local pid i
  if pid=$(server_pid); then
    kill -TERM "$pid"
    for ((i = 0; i < 100 && $(kill -0 "$pid" 2>/dev/null && echo 1 || echo 0); i++)); do sleep 0.1; done
  fi
  return 1
}

# Starts the server and sets $port. Another store starting at the same time
# may take the port between the check and the bind: then the next one is tried.
start_on_free_port() {
  if [ -n "${KELVANE_STORE_PORT:-}" ]; then
    [[ "$KELVANE_STORE_PORT" =~ ^[0-9]+$ ]] || die "KELVANE_STORE_PORT must be a number"
    port=$KELVANE_STORE_PORT
    start_server "$port" || { tail -n 20 "$log" >&2; die "the server did not come up on port $port (log: $log)"; }
  else
    local attempt from=33306
    for attempt in 1 2 3 4 5; do
      port=$(choose_port "$from")
      if start_server "$port"; then break; fi
      if [ "$attempt" -eq 5 ]; then tail -n 20 "$log" >&2; die "the server did not come up (log: $log)"; fi
      from=$((port + 1))
    done
  fi
  echo "$port" >"$dir/port"
}

write_account_files() {
  local client_password admin_password tls_lines
  client_password=$(cat "$dir/client.password")
  admin_password=$(cat "$dir/admin.password")
  if [ "$tls" = on ]; then
    tls_lines=$(printf 'tls=required\ntls_ca=%s' "$tls_dir/ca.pem")
  else
    tls_lines=tls=off
  fi
  printf '[store]\nhost=127.0.0.1\nport=%s\nuser=%s\npassword=%s\ndatabase=%s\n%s\n' \
    "$port" "$client_user" "$client_password" "$database" "$tls_lines" >"$dir/client.ini"
  printf '[store]\nhost=127.0.0.1\nport=%s\nuser=root\npassword=%s\ndatabase=%s\n%s\n' \
    "$port" "$admin_password" "$database" "$tls_lines" >"$dir/admin.ini"
  printf '[client]\nuser=root\npassword=%s\nsocket=%s\n' "$admin_password" "$socket" >"$dir/admin.cnf"
  chmod 600 "$dir/client.ini" "$dir/admin.ini" "$dir/admin.cnf"
}

# A new folder: the system tables and the generated passwords.
create_datadir() {
  rm -rf "$data"
  mkdir -p "$data"
  mkdir -p "$tmp"
  mariadb-install-db --no-defaults --datadir="$data" --tmpdir="$tmp" \
    --auth-root-authentication-method=normal \
    --skip-test-db >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; die "install-db failed"; }
  new_secret >"$dir/client.password"
  new_secret >"$dir/admin.password"
  new_secret >"$dir/replicator.password"
  chmod 600 "$dir/client.password" "$dir/admin.password" "$dir/replicator.password"
}

# First start: the administrator and the client account. install-db's
# anonymous accounts would shadow the client account on the socket, so they
# go, as do root's accounts for other hosts.
create_accounts() {
  local host admin_password client_password
  host=$(hostname 2>/dev/null || cat /proc/sys/kernel/hostname)
  admin_password=$(cat "$dir/admin.password")
  client_password=$(cat "$dir/client.password")
  mariadb --no-defaults --socket="$socket" -uroot <<SQL
DROP USER IF EXISTS ''@'localhost', ''@'$host', 'root'@'$host', 'root'@'::1';
ALTER USER 'root'@'localhost' IDENTIFIED BY '$admin_password';
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$admin_password';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
CREATE USER IF NOT EXISTS '$client_user'@'127.0.0.1' IDENTIFIED BY '$client_password';
CREATE USER IF NOT EXISTS '$client_user'@'localhost' IDENTIFIED BY '$client_password';
FLUSH PRIVILEGES;
SQL
  if [ "$binlog" = on ]; then
    local require=
    if [ "$tls" = on ]; then require="REQUIRE SSL"; fi
    mariadb --defaults-file="$dir/admin.cnf" <<SQL
CREATE USER IF NOT EXISTS 'replicator'@'127.0.0.1'
  IDENTIFIED BY '$(cat "$dir/replicator.password")' $require;
GRANT REPLICATION SLAVE ON *.* TO 'replicator'@'127.0.0.1';
SQL
  fi
}

# The tables as sql/ has them today: the first schema, its grants, then every
# migration in order. Each step may run again; rows are kept. The migrations
# grant what they add, so they run after grants.sql.
migrate() {
  admin -e "CREATE DATABASE IF NOT EXISTS \`$database\` CHARACTER SET utf8mb4 COLLATE utf8mb4_bin"
  admin "$database" <"$root/sql/schema.sql"
  admin "$database" <"$root/sql/grants.sql"
  # The sweep of stale online marks is an event: the scheduler must run.
  admin -e "SET GLOBAL event_scheduler=ON"
  local migration
  for migration in "$root"/sql/migrations/[0-9]*.sql; do
    admin "$database" <"$migration" || die "$(basename "$migration") failed on database $database"
  done
}

# As migrate, with the client account's rights first taken back, so that it
# holds what grants.sql and the migrations give and nothing more.
apply_schema() {
  admin -e "REVOKE ALL PRIVILEGES, GRANT OPTION FROM '$client_user'@'127.0.0.1', '$client_user'@'localhost'"
  migrate
}

seed() {
  admin "$database" <"$root/sql/seed.sql"
}

up() {
  mkdir -p "$dir"
  chmod 700 "$dir"
  if server_pid >/dev/null; then
    if [ -f "$dir/initialised" ] && [ "$(cat "$dir/tls-mode" 2>/dev/null)" = "$tls" ]; then
      echo "store: already running on 127.0.0.1:$(cat "$dir/port") ($dir)"
      return 0
    fi
    # Left over from a first start that did not finish, or started with
    # another TLS setting (or before the server had one).
    down
  fi
  local fresh=0
  if [ ! -f "$dir/initialised" ]; then
    fresh=1
    create_datadir
  fi
  start_on_free_port
  write_account_files
  if [ "$fresh" -eq 1 ]; then create_accounts; fi
  apply_schema
  if [ "$fresh" -eq 1 ]; then
    seed
    touch "$dir/initialised"
  fi
  echo "store: running on 127.0.0.1:$port, database $database, TLS $tls ($dir; client settings in $dir/client.ini)"
}

# The primary's position in its binary log, and whether the replica has
# applied it.
primary_admin() { mariadb --defaults-file="$primary/admin.cnf" "$@"; }
wait_caught_up() {
  local position i
  position=$(primary_admin -N -e "SELECT @@gtid_binlog_pos")
  # Until the primary's administrator has come over, the replica's own
  # (password-less) root answers only on the socket.
  for ((i = 0; i < 120; i++)); do
    [ "$(admin -N -e "SELECT MASTER_GTID_WAIT('$position', 0.5)" 2>/dev/null)" = 0 ] && return 0
    sleep 0.1
  done
  mariadb --no-defaults --socket="$socket" -uroot -e "SHOW SLAVE STATUS\G" 2>/dev/null |
    grep -E "Last_(IO|SQL)_Error:" >&2 || true
  return 1
}

# A replica of the store in $primary: its own server on its own port,
# following the primary's binary log from the start (accounts included),
# so that it holds the same rows and answers the same sign-ins.
up_replica() {
  [ -f "$primary/initialised" ] && [ -f "$primary/port" ] && [ -f "$primary/replicator.password" ] ||
    die "no store with a binary log in $primary (start it with KELVANE_STORE_BINLOG=on)"
  mkdir -p "$dir"
  chmod 700 "$dir"
  if server_pid >/dev/null; then
    if [ -f "$dir/initialised" ]; then
      echo "store: replica already running on 127.0.0.1:$(cat "$dir/port") ($dir)"
      return 0
    fi
    down
  fi
  local fresh=0
  if [ ! -f "$dir/initialised" ]; then
    fresh=1
    create_datadir
  fi
  start_on_free_port
  # The primary's administrator, through this server's socket.
  printf '[client]\nuser=root\npassword=%s\nsocket=%s\n' "$(cat "$primary/admin.password")" \
    "$socket" >"$dir/admin.cnf"
  chmod 600 "$dir/admin.cnf"
  # Every start follows the primary where it runs now: its port may have
  # changed since the last. Until the primary's administrator has come over,
  # the replica's own root answers on the socket without a password.
  local ssl= as_admin=(admin)
  if [ "$fresh" -eq 1 ]; then as_admin=(mariadb --no-defaults --socket="$socket" -uroot); fi
  if [ "$tls" = on ]; then
    ssl=", MASTER_SSL=1, MASTER_SSL_CA='$tls_dir/ca.pem', MASTER_SSL_VERIFY_SERVER_CERT=1"
  fi
  "${as_admin[@]}" <<SQL
STOP SLAVE;
CHANGE MASTER TO MASTER_HOST='127.0.0.1', MASTER_PORT=$(cat "$primary/port"),
  MASTER_USER='replicator', MASTER_PASSWORD='$(cat "$primary/replicator.password")',
  MASTER_USE_GTID=slave_pos, MASTER_CONNECT_RETRY=1 $ssl;
START SLAVE;
SQL
  wait_caught_up || die "the replica did not catch up with $primary (log: $log)"
  { cat "$primary/client.ini"; printf 'read_hosts=127.0.0.1:%s\n' "$port"; } >"$dir/client.ini"
  chmod 600 "$dir/client.ini"
  touch "$dir/initialised"
  echo "store: replica of $primary running on 127.0.0.1:$port ($dir; client settings in $dir/client.ini)"
}

down() {
  local pid
  if ! pid=$(server_pid); then
    echo "store: not running ($dir)"
    return 0
  fi
  local logged=0
  if [ -f "$log" ]; then logged=$(wc -l <"$log"); fi
  kill -TERM "$pid"
  local i
  for ((i = 0; i < 600; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "store: stopped ($dir)"
      return 0
    fi
    sleep 0.1
  done
  # A server that has finished its shutdown and then hangs on its way out
  # (seen after a crash in the server's own exit path) has nothing left to
  # lose.
  if tail -n +"$((logged + 1))" "$log" 2>/dev/null | grep -q "Shutdown complete"; then
    kill -KILL "$pid" 2>/dev/null || true
    echo "store: stopped after its shutdown hung ($dir)"
    return 0
  fi
  die "the server (pid $pid) did not stop within 60 s"
}

status() {
  if server_pid >/dev/null && mariadb-admin --defaults-file="$dir/admin.cnf" --connect-timeout=2 ping >/dev/null 2>&1; then
    echo "store: running on 127.0.0.1:$(cat "$dir/port"), database $database ($dir)"
    return 0
  fi
  echo "store: stopped ($dir)"
  return 1
}

case "${1:-}" in
  up) if [ -n "$primary" ]; then up_replica; else up; fi ;;
  down) down ;;
  seed)
    server_pid >/dev/null || die "not running; start it with: $0 up"
    apply_schema
    seed
    echo "store: seeded database $database"
    ;;
  migrate)
    server_pid >/dev/null || die "not running; start it with: $0 up"
    migrate
    echo "store: database $database migrated"
    ;;
  status) status ;;
  *) echo "usage: $0 up|down|seed|migrate|status" >&2; exit 2 ;;
esac
