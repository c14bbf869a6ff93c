#!/usr/bin/env bash
# The program in a real window: starts it under a virtual X server, presses
# real keys, reads its console and looks at screenshots of what it draws.
# Usage: window_test.sh PATH_TO_PELVANOR
set -u

program=$(realpath "$1")
work=$(mktemp -d /tmp/pelvanor-window-XXXXXX)
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  [ -n "${KEEP_SHOTS:-}" ] && cp "$work"/*.png "$KEEP_SHOTS"/ 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
passes=0
check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
    echo "ok: $name"
  else
    failures=$((failures + 1))
    echo "FAILED: $name"
  fi
}
die() {
  echo "FAILED: $*"
  echo "console so far:"
  cat "$work/console" 2>/dev/null
  echo "0 passed, 1 failed"
  exit 1
}

for tool in Xvfb xdotool /usr/bin/import /usr/bin/convert /usr/bin/compare; do
  command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps installs it)"
done

# A display number of the server's own choosing, so parallel runs never clash.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || die "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
unset WAYLAND_DISPLAY

# Under AddressSanitizer the software GL driver is loaded from the start, so
# it stays mapped at exit and LeakSanitizer can tell its allocations apart.
here=$(cd "$(dirname "$0")" && pwd)
asan=$(ldd "$program" | awk '/libasan/ {print $3}')
preload=
if [ -n "$asan" ]; then
  dri=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
  [ -n "$dri" ] && preload="$asan $dri"
  export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi

cd "$work" || exit 1
env ${preload:+LD_PRELOAD="$preload"} "$program" >"$work/console" 2>"$work/stderr" &
program_pid=$!

window=
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Pelvanor' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || die "the program ended before its window opened: $(cat "$work/stderr")"
  sleep 0.1
done
[ -n "$window" ] || die "no window titled Pelvanor appeared"
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null

shot() {  # shot FILE: the window's picture as a PNG
  /usr/bin/import -silent -window "$window" "$1" 2>/dev/null
}
# Share of the picture that is not white, in parts per thousand.
ink() {
  /usr/bin/convert "$1" -colorspace Gray -threshold 99% -format '%[fx:round((1-mean)*1000)]' info:
}
# Pixels that differ between two pictures.
changed() {
  /usr/bin/compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | cut -d' ' -f1
}
corner_is_white() {
  [ "$(/usr/bin/convert "$1" -format '%[pixel:p{2,2}]' info:)" = "srgb(255,255,255)" ] ||
    [ "$(/usr/bin/convert "$1" -format '%[pixel:p{2,2}]' info:)" = "white" ]
}
# Takes pictures until the window shows something else than BEFORE.
shot_after_change() {  # shot_after_change BEFORE AFTER
  for _ in $(seq 600); do
    shot "$2"
    [ "$(changed "$1" "$2")" -gt 500 ] && return 0
    sleep 0.1
  done
  return 1
}
wait_for_line() {  # wait_for_line TEXT
  for _ in $(seq 600); do
    grep -qxF "$1" "$work/console" && return 0
    sleep 0.1
  done
  return 1
}

# The first frame: the strip on a white background. A window shows black
# until its first frame is drawn, which takes a while under a sanitizer.
for _ in $(seq 600); do
  shot "$work/strip.png" && corner_is_white "$work/strip.png" && break
  sleep 0.1
done
check "the background is white" corner_is_white "$work/strip.png"
strip_ink=$(ink "$work/strip.png")
check "the strip is drawn ($strip_ink per mille of the window)" test "$strip_ink" -gt 5 -a "$strip_ink" -lt 900

xdotool key --window "$window" q
check "q shows the flat layout" shot_after_change "$work/strip.png" "$work/flat.png"
xdotool key --window "$window" q
check "q again shows the strip" shot_after_change "$work/flat.png" "$work/again.png"
back=$(changed "$work/strip.png" "$work/again.png")
check "the strip comes back as it was ($back pixels differ)" test "$back" -lt 200

xdotool key --window "$window" 1
check "1 prints r1 = 3.1" wait_for_line "r1 = 3.1"
check "the title follows the key" bash -c "xdotool getwindowname $window | grep -q '19.4779 cm'"

xdotool key --window "$window" Escape
status=
for _ in $(seq 600); do
  if ! kill -0 "$program_pid" 2>/dev/null; then
    wait "$program_pid"
    status=$?
    program_pid=
    break
  fi
  sleep 0.1
done
check "Escape ends the program with status 0" test "$status" = 0
check "the cutout was written before the window opened" test "$(wc -l <"$work/test.ps")" -eq 824
check "nothing was reported on the error stream" test ! -s "$work/stderr"

if [ "$failures" -gt 0 ]; then
  echo "console:"
  cat "$work/console"
  echo "error stream:"
  cat "$work/stderr"
fi
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
