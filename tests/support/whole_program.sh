# The helpers of the whole-program checks, sourced by them: the checks'
# tally, the store's administrator, the machine's name, starting the program
# as a user does and waiting for its end, screenshots. The caller sets
# $store (the store's folder), $work (a scratch folder) and $launch (the
# command that starts the program, an array), and reads $pid, $boxes and
# $code. Its cleanup calls stop_programs.

failures=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1: expected '$2', got '$3'"
    failures=$((failures + 1))
  fi
}
sql() { mariadb --defaults-file="$store/admin.cnf" --default-character-set=utf8mb4 -N -B lindor -e "$1"; }

# The first adapter in the system's order (by interface index) that is not
# loopback and has a six-byte address, as the program names machines.
expected_mac=""
for dev in $(for d in /sys/class/net/*; do echo "$(cat "$d/ifindex") $(basename "$d")"; done | sort -n | cut -d' ' -f2); do
  flags=$(cat "/sys/class/net/$dev/flags")
  [ $((flags & 0x8)) -ne 0 ] && continue
  address=$(cat "/sys/class/net/$dev/address" 2>/dev/null || true)
  [ ${#address} -eq 17 ] || continue
  expected_mac=$(printf '%s' "$address" | tr 'a-f:' 'A-F-')
  break
done

# Starts the program; answers message boxes with OK; returns when its
# overlay shows (0) or when it has ended (1). BOXES counts the boxes.
boxes=0
start() {
  "${launch[@]}" >"$work/log" 2>&1 &
  pid=$!
  boxes=0
  for _ in $(seq "${start_tries:-150}"); do
    if ! kill -0 "$pid" 2>/dev/null; then return 1; fi
    if box=$(xdotool search --onlyvisible --name '^信息：$' 2>/dev/null | head -n 1) && [ -n "$box" ]; then
      boxes=$((boxes + 1))
      xdotool windowactivate --sync "$box" key Return 2>/dev/null || xdotool key Return
      sleep 0.3
    fi
    if xdotool search --onlyvisible --name '^Kelvane$' >/dev/null 2>&1; then return 0; fi
    sleep 0.2
  done
  echo "FAILED: the program neither showed its overlay nor ended in time"
  exit 1
}
wait_end() {  # sets CODE once the program has ended (10 s at most)
  code="still running"
  for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      code=0
      wait "$pid" || code=$?
      pid=""
      return
    fi
    sleep 0.1
  done
}


screenshot() {  # screenshot FILE.png: the whole virtual display
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"
}

# The program and the practice shop, wherever a check ends.
pid=""
shop_pid=""
stop_programs() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$shop_pid" ] && kill "$shop_pid" 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
}

# The practice shop ($shop) with a fixed seed, drawn as a game draws; it
# takes its commands on descriptor 3 and prints to $work/shop.out.
start_shop() {
  mkfifo "$work/shop.in"
  "$shop" --roster "$root/sample/roster.txt" --seed 7 <"$work/shop.in" >"$work/shop.out" \
    2>"$work/shop.err" &
  shop_pid=$!
  exec 3>"$work/shop.in"
}
