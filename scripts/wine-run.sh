#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, in a private prefix.
#
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
#   scripts/wine-run.sh --stop      ends the prefix's server and its processes
#
# The prefix is $KELVANE_WINEPREFIX (default: var/wine in the source tree); it
# is made on first use (about 10 s), later runs start in under a second. When
# $KELVANE_XVFB_STATE names a state file of scripts/xvfb.sh, the program runs
# on that display; otherwise on $DISPLAY, if any. Output keeps Wine's CR LF
# line ends; the exit code is the program's.
set -euo pipefail

# Wine's background processes (wineserver, services.exe and the rest) outlive
# the program and keep open every descriptor they inherit. A caller that reads
# a pipe passed as descriptor 3 or above until its end (CMake's test discovery
# does) would wait for them for good, so only standard input, output and error
# go on; 255 is the one bash reads this script from.
for fd in /proc/$$/fd/*; do
  fd=${fd##*/}
  if [ "$fd" -gt 2 ] && [ "$fd" -ne 255 ]; then eval "exec $fd>&-" 2>/dev/null || true; fi
done

root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${KELVANE_WINEPREFIX:-$root/var/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ -n "${KELVANE_XVFB_STATE:-}" ]; then
  DISPLAY=$(sed -n 's/^display=//p' "$KELVANE_XVFB_STATE" | head -n 1)
  export DISPLAY
fi

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ]; then
  echo "wine-run.sh: Wine is not installed (scripts/install-deps.sh installs it)" >&2
  exit 127
fi
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

if [ "${1:-}" = "--stop" ]; then
  "$wineserver" -k </dev/null >/dev/null 2>&1 || true
  exit 0
fi

# Every process shares one prefix: the first makes it, under a lock.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/.kelvane-ready" ]; then
  rm -rf "$WINEPREFIX"
  # Wine's background processes inherit open pipes: keep them off ours.
  "$wineserver" -p </dev/null >/dev/null 2>&1 || true
  "$wine" wineboot -i </dev/null >/dev/null 2>&1
  # A crash ends the program instead of opening a dialog that waits forever;
  # windows are not handed to a window manager (there may be none).
  "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    </dev/null >/dev/null 2>&1
  "$wineserver" -w </dev/null >/dev/null 2>&1 || true
  touch "$WINEPREFIX/.kelvane-ready"
fi
flock -u 9
exec 9>&-

# A persistent server keeps later starts fast; its output goes nowhere. When
# no server runs yet, wineboot starts the system processes (services.exe,
# winedevice.exe) too, with their output going nowhere: started by the
# program itself, they would inherit its standard output and error, outlive
# it, and keep a reader of its output waiting for the end of the pipe.
socket=/tmp/.wine-$(id -u)/$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))/socket
if [ ! -S "$socket" ]; then
  "$wineserver" -p 30 </dev/null >/dev/null 2>&1 || true
  "$wine" wineboot </dev/null >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
