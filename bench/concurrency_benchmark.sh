#!/usr/bin/env bash
# Many kernels against one store. For N = 1, 2, 4 and 8, N kernel processes
# calculate at the same time, each its own copy of the converged
# demonstration case, over and over for a fixed time; the benchmark reports
# calculates per minute and the gain over one kernel, on PostgreSQL and on
# SQLite in one run, and then one kernel's "calculate" time on each.
#
# The same is measured on "own files": SQLite with a database file of its
# own per kernel, so that no store is shared and nothing is serialised.
# Its gain is what the machine gives N kernel processes (start-up, read,
# calculation, store, export), the ceiling for the shared stores. Each line
# also gives the kernels' CPU time per calculate (with its system share and
# the page faults, which on a virtual machine cost far more than natively),
# and how busy the machine's cores were (all processes, the database
# server's and others' included);
# PostgreSQL's lines also the server's CPU time per calculate (all of its
# processes), which depends less on what else runs on the machine.
#
# Where pgbouncer is installed, the PostgreSQL server is also measured
# through it ("pooler": session pooling, so that a kernel's connection no
# longer starts a server backend of its own); its server time includes the
# pooler's own CPU time.
#
#   bench/concurrency_benchmark.sh [SECONDS]   SECONDS per measurement (20)
#
# The kernel is KERNEL, by default build/release/subprojects/user/kernel
# (scripts/run.sh builds it). The stores are private ones made by
# scripts/test-databases.sh for this run and removed at its end (PostgreSQL
# only where it is installed); the user's data source is never touched.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
kernel="${KERNEL:-$root/build/release/subprojects/user/kernel}"
seconds="${1:-20}"
counts=(1 2 4 8)
copies=8
[ -x "$kernel" ] || { echo "no kernel at $kernel" >&2; exit 1; }

db=$(VELTA_TEST_POOLER=1 "$root/scripts/test-databases.sh" start)
work=$(mktemp -d "${TMPDIR:-/tmp}/velta-concurrency.XXXXXX")
trap '"$root/scripts/test-databases.sh" stop "$db" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
# shellcheck disable=SC1091
. "$db/env"

now() { echo "$EPOCHREALTIME"; }

# Runs the kernel in a folder whose odbc.ini names the store as "persistency";
# prints its standard output.
kernel_in() {
  local folder=$1
  shift
  (cd "$folder" && ODBCINI="$folder/odbc.ini" "$kernel" "$@")
}

# Copies the section of a data source from the test odbc.ini as "persistency".
ini_for() {
  local dsn=$1
  echo "[persistency]"
  sed -n "/^\[$dsn\]/,/^\[/p" "$ODBCINI" | sed '1d;/^\[/d'
}

# Makes the store's cases: one case created and calculated, then copied, and
# every copy calculated once so that each starts converged. Prints the ids.
prepare() {
  local store=$1 first id
  first=$(kernel_in "$work/$store" new | tail -n 1)
  kernel_in "$work/$store" calculate "$first" >/dev/null
  for ((k = 1; k <= copies; k++)); do
    id=$(kernel_in "$work/$store" duplicate "$first" "Copy$k" | tail -n 1)
    mkdir -p "$work/$store/k$k"
    cp "$work/$store/odbc.ini" "$work/$store/k$k/"
    kernel_in "$work/$store/k$k" calculate "$id" >/dev/null
    echo "$id"
  done
}

# One kernel's loop: calculates its case until the time is up, then writes
# how many calculates ended well and the CPU seconds its kernels used.
worker() {
  local folder=$1 id=$2 until=${3/./} done=0
  # Microseconds, compared without a helper process per calculate.
  while ((${EPOCHREALTIME/./} < until)); do
    if kernel_in "$folder" calculate "$id" >/dev/null 2>&1 || [ $? -eq $((id % 256)) ]; then
      done=$((done + 1))
    fi
  done
  echo "$done" >"$folder/count"
}

# CPU jiffies that the PostgreSQL server has used so far: its postmaster's
# own and those of the processes it has ended (backends live for one
# kernel's connection without the pooler), plus those of its processes
# still running, and the pooler's when one runs. Empty without a server.
server_jiffies() {
  local pidfile="$db/pg/data/postmaster.pid" postmaster total child
  [ -f "$pidfile" ] || return 0
  postmaster=$(head -n 1 "$pidfile")
  total=$(awk '{print $14 + $15 + $16 + $17}' "/proc/$postmaster/stat")
  for child in $(cat /proc/"$postmaster"/task/*/children 2>/dev/null); do
    total=$((total + $(awk '{print $14 + $15}' "/proc/$child/stat" 2>/dev/null || echo 0)))
  done
  if [ -f "$db/pooler/pgbouncer.pid" ]; then
    total=$((total + $(awk '{print $14 + $15}' "/proc/$(cat "$db/pooler/pgbouncer.pid")/stat")))
  fi
  echo "$total"
}

# Busy and total jiffies of all cores so far.
jiffies() {
  awk '/^cpu /{print $2 + $3 + $4 + $7 + $8, $2 + $3 + $4 + $5 + $6 + $7 + $8}' /proc/stat
}

# Calculates per minute of n kernels at once, the kernels' CPU milliseconds
# per calculate, the share of the machine's cores busy meanwhile and, on
# PostgreSQL, the server's CPU milliseconds per calculate.
rate() {
  local store=$1 n=$2 start until total=0 cpu=0 system=0 faults=0 elapsed k before after
  local server_before=""
  shift 2
  local ids=("$@")
  case $store in postgresql | pooler) server_before=$(server_jiffies) ;; esac
  before=$(jiffies)
  start=$(now)
  until=$(echo "$start + $seconds" | bc)
  for ((k = 1; k <= n; k++)); do
    /usr/bin/time -f "%U %S %R" -o "$work/$store/k$k/cpu" \
      bash -c "$(declare -f now kernel_in worker); kernel=$kernel worker \"\$@\"" worker \
      "$work/$store/k$k" "${ids[$((k - 1))]}" "$until" &
  done
  wait
  elapsed=$(echo "$(now) - $start" | bc)
  after=$(jiffies)
  local server=- server_after=""
  [ -n "$server_before" ] && server_after=$(server_jiffies)
  for ((k = 1; k <= n; k++)); do
    total=$((total + $(cat "$work/$store/k$k/count")))
    cpu=$(echo "$cpu + $(awk '{print $1 + $2}' "$work/$store/k$k/cpu")" | bc -l)
    system=$(echo "$system + $(awk '{print $2}' "$work/$store/k$k/cpu")" | bc -l)
    faults=$((faults + $(awk '{print $3}' "$work/$store/k$k/cpu")))
  done
  if [ -n "$server_after" ]; then
    server=$(echo "1000 * ($server_after - $server_before) / $(getconf CLK_TCK) / $total" | bc -l)
  fi
  echo "$(echo "$total * 60 / $elapsed" | bc -l) $(echo "1000 * $cpu / $total" | bc -l)" \
    "$(echo "1000 * $system / $total" | bc -l) $((faults / total))" \
    "$(echo "$before $after" | awk '{print 100 * ($3 - $1) / ($4 - $2)}')" "$server"
}

# Median wall time in ms of one kernel's calculate.
single() {
  local store=$1 id=$2 t0 times=()
  for ((r = 0; r < 9; r++)); do
    t0=$(now)
    kernel_in "$work/$store/k1" calculate "$id" >/dev/null 2>&1 || true
    times+=("$(echo "($(now) - $t0) * 1000" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -g | sed -n 5p
}

# Gives each kernel folder of the SQLite store a copy of its database file
# as a store of its own, under "own".
own_files() {
  local file k
  file=$(sed -n 's/^Database=//p' "$work/sqlite/odbc.ini")
  for ((k = 1; k <= copies; k++)); do
    mkdir -p "$work/own/k$k"
    cp "$file" "$work/own/k$k/own.sqlite"
    sed "s|^Database=.*|Database=$work/own/k$k/own.sqlite|" "$work/sqlite/odbc.ini" \
      >"$work/own/k$k/odbc.ini"
  done
}

stores=(sqlite)
mkdir -p "$work/sqlite"
ini_for "$VELTA_TEST_SQLITE_DSN" >"$work/sqlite/odbc.ini"
if [ -n "${VELTA_TEST_POSTGRESQL_DSN:-}" ]; then
  stores=(postgresql sqlite)
  mkdir -p "$work/postgresql"
  ini_for "$VELTA_TEST_POSTGRESQL_DSN" >"$work/postgresql/odbc.ini"
  if [ -n "${VELTA_TEST_POOLER_DSN:-}" ]; then
    stores=(postgresql pooler sqlite)
    mkdir -p "$work/pooler"
    ini_for "$VELTA_TEST_POOLER_DSN" >"$work/pooler/odbc.ini"
  else
    echo "pgbouncer is not installed: no pooler" >&2
  fi
else
  echo "PostgreSQL is not installed: SQLite only" >&2
fi

echo "concurrency benchmark: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at start, ${seconds} s per measurement"
declare -A single_ms
for store in "${stores[@]}" own; do
  if [ "$store" = own ]; then
    own_files
  else
    mapfile -t ids < <(prepare "$store")
  fi
  one=""
  for n in "${counts[@]}"; do
    read -r r cpu system faults busy server < <(rate "$store" "$n" "${ids[@]}")
    [ -z "$one" ] && one=$r
    printf '%-10s %d kernel(s): %7.1f calculates/min  (%.2fx one kernel)  %4.0f ms CPU per calculate (%3.0f system, %5d page faults), cores %3.0f%% busy' \
      "$store" "$n" "$r" "$(echo "$r / $one" | bc -l)" "$cpu" "$system" "$faults" "$busy"
    if [ "$server" != - ]; then
      printf ', server %4.0f ms CPU per calculate' "$server"
    fi
    echo
  done
  [ "$store" = own ] || single_ms[$store]=$(single "$store" "${ids[0]}")
done
for store in "${stores[@]}"; do
  printf 'one calculate of the converged case, %-10s %7.1f ms (median of 9)\n' "$store" \
    "${single_ms[$store]}"
done
if [ -n "${single_ms[postgresql]:-}" ]; then
  printf 'PostgreSQL / SQLite: %.2f\n' "$(echo "${single_ms[postgresql]} / ${single_ms[sqlite]}" | bc -l)"
fi
if [ -n "${single_ms[pooler]:-}" ]; then
  printf 'PostgreSQL through the pooler / SQLite: %.2f\n' \
    "$(echo "${single_ms[pooler]} / ${single_ms[sqlite]}" | bc -l)"
fi
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
