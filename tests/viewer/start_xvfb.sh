# Starts a virtual X server for a test, sourced by the scripts that need
# one: start_xvfb sets DISPLAY and xvfb_pid, using the folder $work.
# A display number of the server's own choosing, so parallel runs never clash.
# The server is asked for its screen before anything uses it: with many
# starting at once, one may give up a number it wrote; then another starts.
# It never resets: by default an X server starts afresh whenever its last
# client leaves, and a program that connects meanwhile finds no display.
start_xvfb() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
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
