#!/usr/bin/env bash
# Runs a command under a virtual X server of its own: under_xvfb.sh COMMAND...
set -u
work=$(mktemp -d /tmp/meshview-xvfb-XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for tool in Xvfb; do
  command -v "$tool" >/dev/null || { echo "FAILED: $tool is not installed (scripts/install-deps installs it)"; exit 1; }
done
# A display number of the server's own choosing, so parallel runs never clash.
# The server is asked for its screen before anything uses it: with many
# starting at once, one may give up a number it wrote; then another starts.
start_xvfb() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n 1 "$work/display")"
  command -v xdotool >/dev/null || return 0
  for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
  return 1
}
started=
for _ in 1 2 3 4 5; do
  start_xvfb && { started=1; break; }
done
[ -n "$started" ] || { echo "FAILED: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
unset WAYLAND_DISPLAY
# Under AddressSanitizer the software GL driver is loaded from the start, so
# it stays mapped at exit and LeakSanitizer can tell its allocations apart.
here=$(cd "$(dirname "$0")/.." && pwd)
asan=$(ldd "$1" | awk '/libasan/ {print $3}')
if [ -n "$asan" ]; then
  dri=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
  [ -n "$dri" ] && export LD_PRELOAD="$asan $dri"
  export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
"$@"
