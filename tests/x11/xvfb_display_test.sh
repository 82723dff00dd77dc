#!/usr/bin/env bash
# scripts/xvfb.sh starts its server on a display number that no X server
# holds. A server whose lock file lies in another /tmp (a desktop's socket
# mounted into a container or sandbox) shows only its socket file here; its
# number is taken all the same, and its socket is left alone.
#
#   xvfb_display_test.sh XVFB_SH
set -euo pipefail
xvfb_sh=$1
work=$(mktemp -d)
standin=""
cleanup() {
  "$xvfb_sh" stop "$work/state" || true
  [ -n "$standin" ] && kill "$standin" 2>/dev/null || true
  [ -n "${socket:-}" ] && rm -f "$socket"
  rm -rf "$work"
}
trap cleanup EXIT

held() {  # held N: anything of a server on display N
  [ -e "/tmp/.X$1-lock" ] || [ -e "/tmp/.X11-unix/X$1" ] ||
    grep -q "/tmp/\.X11-unix/X$1\$" /proc/net/unix
}

# The stand-in server: a listening socket on the lowest number nothing holds.
mkdir -p /tmp/.X11-unix
n=0
while held "$n"; do n=$((n + 1)); done
socket=/tmp/.X11-unix/X$n
perl -MIO::Socket::UNIX -e '
  my $s = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 1) or die $!;
  open(my $ready, ">", $ARGV[1]); close($ready);
  sleep 600;' "$socket" "$work/ready" &
standin=$!
for _ in $(seq 50); do [ -e "$work/ready" ] && break; sleep 0.1; done
inode=$(stat -c %i "$socket")
before=$(ls /tmp/.X11-unix)

display=$("$xvfb_sh" start "$work/state" 640x480x24)
number=${display#:}
failures=0
if [ "$number" = "$n" ]; then
  echo "FAILED: the server took :$n, whose socket another server listens on"
  failures=$((failures + 1))
fi
if printf '%s\n' "$before" | grep -qx "X$number"; then
  echo "FAILED: the server took $display, whose socket file was there before it"
  failures=$((failures + 1))
fi
if [ "$(stat -c %i "$socket" 2>/dev/null || echo gone)" != "$inode" ]; then
  echo "FAILED: the stand-in's socket $socket was replaced"
  failures=$((failures + 1))
fi
if ! DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1; then
  echo "FAILED: nothing answers on $display"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "ok: the stand-in kept :$n, the server started on $display"
exit "$failures"
