#!/usr/bin/env bash
# What a bad store does to the overlay, on a throwaway Xvfb with openbox: the
# program talks to the local store through kelvane_store_standin, which passes
# every byte or plays a black-holed store (silent) or one that answers a byte
# every 3 s (drip). The overlay runs with KELVANE_REPORT_LOOP_GAPS and prints
# the longest gap of its event loop each second. Connections of a bad store
# stay bad for 6 s after it is good again, longer than the program's
# deadline, so that the end of a measurement does not close them under the
# program.
#   bench/parts/stall.sh BUILD_DIR      (a Release build folder)
# Prints, in ms:
#   stall_gap_pass_ms      longest event-loop gap over 26 s of a store that
#                          answers, for comparison
#   stall_gap_silent_ms    the same with a silent store
#   stall_gap_drip_ms      the same with a dripping store
#   stall_gap_locked_ms    the same while the user table is locked
#   stall_startup_message_silent_ms  start to the unreachable-store message,
#                          silent store
#   stall_startup_message_drip_ms    the same with a dripping store (given up
#                          at 40000)
#   stall_exit_silent_ms   exit button to the end of the process, silent store
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/bench/parts/overlay.sh"
build=$(cd "${1:?usage: stall.sh BUILD_DIR}" && pwd)
binary=$build/src/app/kelvane
standin=$build/bench/store/kelvane_store_standin
[ -x "$binary" ] || { echo "stall.sh: no $binary" >&2; exit 1; }
if [ ! -x "$standin" ]; then
  cmake --build "$build" --target kelvane_store_standin >&2
fi
store=${KELVANE_STORE_DIR:-$root/var/store}
window_s=26

work=$(mktemp -d)
state=$work/xvfb/state
pid=
standin_pid=
locker=
cleanup() {
  if [ -n "$pid" ]; then stop_process "$pid"; fi
  if [ -n "$standin_pid" ]; then stop_process "$standin_pid"; fi
  if [ -n "$locker" ]; then stop_process "$locker"; fi
  "$root/scripts/xvfb.sh" stop "$state" || true
  rm -rf "$work"
}
trap cleanup EXIT

prepare_stage "$work" "$build"
run=$work/run
mode=$work/mode
echo pass >"$mode"
"$standin" --store-port "$(cat "$store/port")" --mode-file "$mode" >"$work/standin.out" &
standin_pid=$!
for _ in $(seq 50); do grep -q '^port ' "$work/standin.out" && break; sleep 0.1; done
port=$(sed -n 's/^port //p' "$work/standin.out")
[ -n "$port" ] || { echo "stall.sh: the stand-in did not listen" >&2; exit 1; }

now_ms() { date +%s%3N; }

# The store greets a machine it does not know with a message box: answer it
# once, before anything is measured.
"$run/kelvane" >/dev/null 2>&1 &
pid=$!
wait_for_overlay "$pid" || true
stop_process "$pid"
pid=

log=$work/kelvane.log
KELVANE_STORE_PORT=$port KELVANE_REPORT_LOOP_GAPS=1 "$run/kelvane" >"$log" 2>&1 &
pid=$!
wait_for_overlay "$pid" || { echo "stall.sh: the overlay did not show" >&2; cat "$log" >&2; exit 1; }
sleep 2

# The longest gap reported from FROM_MS up to TO_MS.
longest_gap() {
  awk -v from="$1" -v to="$2" '$1 == "loop_gap" && $2 >= from && $2 <= to && $3 > m { m = $3 }
    END { print m + 0 }' "$log"
}

# gap_under NAME: the longest gap while the store plays NAME for window_s.
gap_under() {
  local from to
  from=$(now_ms)
  if [ "$1" = pass ]; then
    sleep "$window_s"
  elif [ "$1" = locked ]; then
    mariadb --defaults-file="$store/admin.cnf" lindor \
      -e "LOCK TABLES yonghu WRITE; SELECT SLEEP($window_s)" >/dev/null 2>&1 &
    locker=$!
    sleep "$window_s"
    wait "$locker" 2>/dev/null || true
    locker=
  else
    echo "$1" >"$mode"
    sleep "$window_s"
    echo pass >"$mode"
  fi
  # The stand-in lets the connections of the bad store go 6 s later; a
  # freeze is reported when it ends.
  sleep 8
  to=$(now_ms)
  echo "figure stall_gap_$1_ms $(longest_gap "$from" "$to") ms"
}
gap_under pass
gap_under silent
gap_under drip
gap_under locked

# The exit button (x 462 of the top bar) with a silent store.
echo silent >"$mode"
sleep 1
clicked=$(now_ms)
xdotool mousemove 462 12 click 1
ended=
for _ in $(seq 600); do
  if ! kill -0 "$pid" 2>/dev/null; then ended=$(now_ms); break; fi
  sleep 0.05
done
[ -n "$ended" ] || { echo "stall.sh: the overlay did not end within 30 s" >&2; exit 1; }
wait "$pid" 2>/dev/null || true
pid=
echo "figure stall_exit_silent_ms $((ended - clicked)) ms"

# Start-up with a bad store: the time until the message box shows.
startup_message() {
  local limit_ms=$2 started shown=
  echo "$1" >"$mode"
  sleep 0.5
  started=$(now_ms)
  KELVANE_STORE_PORT=$port "$run/kelvane" >/dev/null 2>&1 &
  pid=$!
  while [ $(($(now_ms) - started)) -lt "$limit_ms" ]; do
    if xdotool search --onlyvisible --name '^信息：$' >/dev/null 2>&1; then
      shown=$(now_ms)
      break
    fi
    sleep 0.05
  done
  stop_process "$pid"
  pid=
  echo pass >"$mode"
  echo "figure stall_startup_message_$1_ms $((${shown:-$((started + limit_ms))} - started)) ms"
}
startup_message silent 40000
startup_message drip 40000
