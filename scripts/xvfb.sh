#!/usr/bin/env bash
# A throwaway X server for tests and benchmarks: Xvfb on a free display
# number with openbox as its window manager.
#
#   scripts/xvfb.sh start STATE [WIDTHxHEIGHTxDEPTH]   (default 1920x1080x24)
#   scripts/xvfb.sh stop STATE
#
# start writes STATE with lines "display=:N", "xvfb_pid=..." and
# "openbox_pid=..."; stop ends exactly those two processes and removes STATE.
set -euo pipefail

command=${1:-}
state=${2:-}
geometry=${3:-1920x1080x24}
if [ -z "$command" ] || [ -z "$state" ]; then
  echo "usage: $0 start|stop STATE [WIDTHxHEIGHTxDEPTH]" >&2
  exit 2
fi

value_of() { sed -n "s/^$1=//p" "$state" 2>/dev/null | head -n 1; }

stop() {
  [ -f "$state" ] || return 0
  for name in openbox_pid xvfb_pid; do
    pid=$(value_of "$name")
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
  rm -f "$state"
}

# Whether anything of an X server is left for display N: its lock file, its
# socket file or its abstract socket. Xvfb's own choice of a number looks
# only at what its lock and its listeners run into, so it takes the number
# of a server whose lock file lies in another /tmp (a desktop's socket
# mounted into a container or sandbox) and replaces that server's socket.
held() {
  [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ] ||
    grep -q "/tmp/\.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}

# Starts Xvfb on display N and sets number and xvfb_pid once it is ready;
# fails when it ended instead (another server took the number first).
try_display() {
  local n=$1 displayfile
  displayfile=$(mktemp)
  setsid Xvfb ":$n" -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset \
    3>"$displayfile" </dev/null >"$logdir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  number=""
  for _ in $(seq 100); do
    number=$(tr -d '[:space:]' <"$displayfile")
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$displayfile"
  if [ -z "$number" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    return 1
  fi
}

start() {
  stop
  mkdir -p "$(dirname "$state")"
  logdir=$(dirname "$state")
  local n failed=0
  number=""
  for n in $(seq 0 999); do
    held "$n" && continue
    try_display "$n" && break
    # A few lost races are normal; more means Xvfb cannot start at all.
    failed=$((failed + 1))
    [ "$failed" -lt 5 ] || break
  done
  if [ -z "$number" ]; then
    echo "xvfb.sh: Xvfb did not start (see $logdir/xvfb.log)" >&2
    exit 1
  fi
  printf 'display=:%s\nxvfb_pid=%s\n' "$number" "$xvfb_pid" >"$state"

  DISPLAY=":$number" setsid openbox --sm-disable </dev/null >"$logdir/openbox.log" 2>&1 &
  echo "openbox_pid=$!" >>"$state"
  # Ready once the window manager has announced itself on the root window.
  for _ in $(seq 100); do
    if DISPLAY=":$number" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
      echo ":$number"
      return 0
    fi
    sleep 0.1
  done
  echo "xvfb.sh: openbox did not start on :$number (see $logdir/openbox.log)" >&2
  stop
  exit 1
}

case "$command" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop STATE [WIDTHxHEIGHTxDEPTH]" >&2; exit 2 ;;
esac
