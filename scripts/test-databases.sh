#!/usr/bin/env bash
# Private databases for the persistency tests, so that no test ever touches the
# user's own data source "persistency".
#
#   scripts/test-databases.sh start   prints the folder it prepared
#   scripts/test-databases.sh stop DIR
#
# "start" makes a temporary folder with
#   - test.sqlite     an SQLite database holding the schema,
#   - pg/             a PostgreSQL cluster (when PostgreSQL is installed) that
#                     runs on a loopback port, with the database velta_test
#                     holding the schema and owned by the login zq/zq,
#   - odbcinst.ini, odbc.ini
#                     the drivers and the data sources velta_sqlite and
#                     velta_postgresql (odbc.ini serves as both the user's
#                     and the system's list of data sources),
#   - pooler/         with VELTA_TEST_POOLER=1 and pgbouncer installed: a
#                     pgbouncer in session mode in front of that server, on
#                     a loopback port of its own, as the data source
#                     velta_pooler (same database and login),
#   - env             the variables that point the tests at them:
#                     ODBCSYSINI, ODBCINI, VELTA_TEST_SQLITE_DSN,
#                     VELTA_TEST_POSTGRESQL_DSN (only with a server) and
#                     VELTA_TEST_POOLER_DSN (only with the pooler).
# "stop" stops the pooler and the server and removes the folder.
#
# The server never runs as root: when invoked as root it runs as the system
# user "postgres", and so does the pooler. VELTA_TEST_PG_PORT chooses the
# first port tried (55432), VELTA_TEST_POOLER_PORT the pooler's (56432).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
sql_dir="$here/../subprojects/persistency/sql"

log() { echo "test-databases: $*" >&2; }

pg_bin_dir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
  if [ -n "$d" ] && [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then
    echo "$d"
  fi
}

# Runs a command as the owner of the cluster.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Starts pgbouncer in session mode in front of the server on port $2: a
# kernel keeps one server session for its whole connection, with everything
# it sets there, while the server's backends outlive the kernels (the
# pooler resets them with DISCARD ALL between two). Adds the data source
# velta_pooler and prints its port; prints nothing when pgbouncer is
# missing or does not start.
# Appends the data source $1 (the test store on PostgreSQL, described as
# $2) at port $3 on the loopback to the private odbc.ini.
# Protocol=7.4-1: a failed statement rolls back the whole transaction (as the
# store does anyway) instead of the driver wrapping every statement in a
# savepoint of its own, two more round trips each.
postgresql_dsn() {
  cat >>"$dir/odbc.ini" <<EOF

[$1]
Description=Velta test store ($2)
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$3
Database=velta_test
Username=zq
Password=zq
ConnSettings=SET client_encoding TO 'UTF8'
Protocol=7.4-1
EOF
}

start_pooler() {
  local dir=$1 server_port=$2 bin=$3 pooler port try
  pooler=$(command -v pgbouncer || command -v /usr/sbin/pgbouncer || true)
  [ -n "$pooler" ] || { log "pgbouncer is not installed; no pooler"; return 0; }
  mkdir -p "$dir/pooler"
  echo '"zq" "zq"' >"$dir/pooler/userlist.txt"
  chmod 600 "$dir/pooler/userlist.txt"
  [ "$(id -u)" -eq 0 ] && chown -R postgres: "$dir/pooler"
  port=${VELTA_TEST_POOLER_PORT:-56432}
  for try in 1 2 3 4 5 6 7 8 9 10; do
    cat >"$dir/pooler/pgbouncer.ini" <<EOF
[databases]
velta_test = host=127.0.0.1 port=$server_port dbname=velta_test

[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $port
unix_socket_dir =
auth_type = scram-sha-256
auth_file = $dir/pooler/userlist.txt
pool_mode = session
max_client_conn = 100
default_pool_size = 20
log_connections = 0
log_disconnections = 0
logfile = $dir/pooler/pgbouncer.log
pidfile = $dir/pooler/pgbouncer.pid
EOF
    # A pooler that cannot listen on the port ends after it has gone to the
    # background: it is up once its log says that it listens.
    as_owner rm -f "$dir/pooler/pgbouncer.log"
    as_owner "$pooler" -d -q "$dir/pooler/pgbouncer.ini" 2>>"$dir/pooler/start.log" || true
    for _ in $(seq 50); do
      grep -q "listening on 127.0.0.1:$port" "$dir/pooler/pgbouncer.log" 2>/dev/null && break
      grep -q "FATAL" "$dir/pooler/pgbouncer.log" 2>/dev/null && break
      sleep 0.1
    done
    if grep -q "listening on 127.0.0.1:$port" "$dir/pooler/pgbouncer.log" 2>/dev/null &&
      PGPASSWORD=zq "$bin/psql" -X -q -h 127.0.0.1 -p "$port" -U zq -d velta_test \
        -c "SELECT 1" >/dev/null 2>&1; then
      postgresql_dsn velta_pooler "PostgreSQL through pgbouncer" "$port"
      echo "$port" >"$dir/pooler/port"
      echo "$port"
      return 0
    fi
    stop_pooler "$dir"
    log "pooler port $port not usable, trying the next one"
    port=$((port + 1))
  done
  log "pgbouncer did not start:"
  cat "$dir/pooler/start.log" "$dir/pooler/pgbouncer.log" >&2 2>/dev/null || true
}

# Stops the pooler of the folder, if one runs, and waits for it to end.
stop_pooler() {
  local pidfile="$1/pooler/pgbouncer.pid" pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$pidfile"
}

start() {
  local dir
  # As root the server runs as "postgres", which must reach the folder: /tmp
  # rather than a private TMPDIR.
  local parent="${TMPDIR:-/tmp}"
  [ "$(id -u)" -eq 0 ] && parent=/tmp
  dir=$(mktemp -d "$parent/velta-test-db.XXXXXX")
  chmod 755 "$dir"

  # Drivers: the system's list, so that "SQLite3" and "PostgreSQL Unicode"
  # resolve as they do for the user.
  # Driver logs off: a driver entry with CommLog=1 (the PostgreSQL
  # driver's packaged default) leaves a log file in /tmp per connection.
  if [ -f /etc/odbcinst.ini ]; then
    sed -e 's/^\(CommLog\|Debug\)=.*/\1=0/' /etc/odbcinst.ini >"$dir/odbcinst.ini"
  else
    : >"$dir/odbcinst.ini"
  fi

  sqlite3 "$dir/test.sqlite" <"$sql_dir/schema-sqlite.sql" >/dev/null
  cat >"$dir/odbc.ini" <<EOF
[velta_sqlite]
Description=Velta test store (SQLite)
Driver=SQLite3
Database=$dir/test.sqlite
Timeout=60000
EOF

  local bin port=""
  bin=$(pg_bin_dir)
  if [ -n "$bin" ] && { [ "$(id -u)" -ne 0 ] || getent passwd postgres >/dev/null; }; then
    mkdir -p "$dir/pg" "$dir/socket"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/pg" "$dir/socket"
    as_owner "$bin/initdb" -D "$dir/pg/data" -U postgres --auth-local=trust \
      --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
      { log "initdb failed:"; cat "$dir/initdb.log" >&2; rm -rf "$dir"; exit 1; }
    local try
    port=${VELTA_TEST_PG_PORT:-55432}
    for try in 1 2 3 4 5 6 7 8 9 10; do
      if as_owner "$bin/pg_ctl" -D "$dir/pg/data" -l "$dir/pg/server.log" -w -t 60 start \
        -o "-p $port -k $dir/socket -c listen_addresses=127.0.0.1 -c fsync=off" >/dev/null 2>&1; then
        break
      fi
      log "port $port not usable, trying the next one"
      port=$((port + 1))
      [ "$try" = 10 ] && { log "PostgreSQL did not start:"; cat "$dir/pg/server.log" >&2; port=""; }
    done
  else
    log "PostgreSQL is not installed; only the SQLite store is prepared"
  fi

  if [ -n "$port" ]; then
    echo "$port" >"$dir/pg/port"
    local psql=("$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/socket" -p "$port")
    as_owner "${psql[@]}" -U postgres -d postgres \
      -c "CREATE ROLE zq LOGIN PASSWORD 'zq'" -c "CREATE DATABASE velta_test OWNER zq" >/dev/null
    as_owner "${psql[@]}" -U zq -d velta_test <"$sql_dir/schema-postgresql.sql" >/dev/null
    postgresql_dsn velta_postgresql "PostgreSQL" "$port"
  fi

  local pooler_port=""
  if [ -n "$port" ] && [ "${VELTA_TEST_POOLER:-0}" = 1 ]; then
    pooler_port=$(start_pooler "$dir" "$port" "$bin")
  fi

  {
    echo "export ODBCSYSINI='$dir'"
    echo "export ODBCINI='$dir/odbc.ini'"
    echo "export VELTA_TEST_SQLITE_DSN=velta_sqlite"
    if [ -n "$port" ]; then
      echo "export VELTA_TEST_POSTGRESQL_DSN=velta_postgresql"
    else
      echo "unset VELTA_TEST_POSTGRESQL_DSN"
    fi
    if [ -n "$pooler_port" ]; then
      echo "export VELTA_TEST_POOLER_DSN=velta_pooler"
    else
      echo "unset VELTA_TEST_POOLER_DSN"
    fi
  } >"$dir/env"
  echo "$dir"
}

stop() {
  local dir=$1
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  case "$dir" in */velta-test-db.*) ;; *) log "refusing to remove $dir"; return 1 ;; esac
  stop_pooler "$dir"
  if [ -f "$dir/pg/port" ]; then
    local bin
    bin=$(pg_bin_dir)
    as_owner "$bin/pg_ctl" -D "$dir/pg/data" -m fast -w stop >/dev/null 2>&1 ||
      log "PostgreSQL in $dir did not stop cleanly"
  fi
  rm -rf "$dir"
}

case "${1:-}" in
  start) start ;;
  stop) stop "${2:-}" ;;
  *) echo "usage: $0 start | stop DIR" >&2; exit 2 ;;
esac
