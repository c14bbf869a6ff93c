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
source "$(dirname "$0")/start_xvfb.sh"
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
