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

for tool in Xvfb xdotool /usr/bin/import /usr/bin/convert /usr/bin/compare /usr/bin/identify; do
  command -v "$tool" >/dev/null || die "$tool is not installed (scripts/install-deps installs it)"
done

source "$(dirname "$0")/viewer/start_xvfb.sh"
started=
for _ in 1 2 3 4 5; do
  start_xvfb && { started=1; break; }
done
[ -n "$started" ] || die "Xvfb did not start: $(cat "$work/xvfb.log")"
unset WAYLAND_DISPLAY

# Under AddressSanitizer the software GL driver is loaded from the start, so
# it stays mapped at exit and LeakSanitizer can tell its allocations apart.
here=$(cd "$(dirname "$0")" && pwd)
asan=$(ldd "$program" | awk '/libasan/ {print $3}')
preload=
if [ -n "$asan" ]; then
  dri=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
  [ -n "$dri" ] && preload="$asan $dri"
  # What the suppressions hold back (fontconfig's caches, which cairo fills for
  # the pages' texts) is no message of the program's: their tally stays unsaid.
  export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi

cd "$work" || exit 1
# The default design, written as an SVG, which Ctrl+S writes again.
env ${preload:+LD_PRELOAD="$preload"} "$program" 18.84955592153876 9.42477796076938 5 45 design.svg \
  >"$work/console" 2>"$work/stderr" &
program_pid=$!

window=
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Pelvanor' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || die "the program ended before its window opened: $(cat "$work/stderr")"
  sleep 0.1
done
[ -n "$window" ] || die "no window titled Pelvanor appeared"
written_at_start=no
[ -s "$work/design.svg" ] && written_at_start=yes
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null

shot() {  # shot FILE: the window's picture as a PNG, whatever it shows now
  /usr/bin/import -silent -window "$window" "$1" 2>/dev/null
}
# Pixels that differ between two pictures.
changed() {
  /usr/bin/compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | cut -d' ' -f1
}
# A settled picture: two grabs in a row alike, so never a frame the window
# shows only on its way to the next one.
settled_shot() {  # settled_shot FILE
  local previous="$work/previous_grab.png"
  shot "$previous" || return 1
  for _ in $(seq 600); do
    sleep 0.05
    shot "$1" || return 1
    [ "$(/usr/bin/compare -metric AE "$previous" "$1" null: 2>&1 | cut -d' ' -f1)" = 0 ] && return 0
    cp "$1" "$previous"
  done
  return 1
}
# Share of the picture that is not white, in parts per thousand.
ink() {
  /usr/bin/convert "$1" -colorspace Gray -threshold 99% -format '%[fx:round((1-mean)*1000)]' info:
}
corner_is_white() {
  [ "$(/usr/bin/convert "$1" -format '%[pixel:p{2,2}]' info:)" = "srgb(255,255,255)" ] ||
    [ "$(/usr/bin/convert "$1" -format '%[pixel:p{2,2}]' info:)" = "white" ]
}
# The panel along the right edge, light grey, not the white background.
panel_is_drawn() {
  local p
  p=$(/usr/bin/convert "$1" -format '%[pixel:p{1270,300}]' info:)
  [ "$p" != "srgb(255,255,255)" ] && [ "$p" != "white" ] && [ "$p" != "black" ] && [ "$p" != "srgb(0,0,0)" ]
}
# The panel's left edge: along row 30, below its title, the first column of
# the run of coloured pixels that reaches the right edge of the window. The
# panel's text changes as the facts come in; the scene left of it is what
# the checks of the scene compare.
panel_left() {  # panel_left PICTURE
  /usr/bin/convert "$1" -crop "x1+0+30" +repage -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 { white[$1] = ($3 >= 250 && $4 >= 250 && $5 >= 250); if ($1 > last) last = $1 }
      END { left = last + 1; for (x = last; x >= 0 && !white[x]; x--) left = x; print left }'
}
scene() {  # scene PICTURE OUT: the part of the window the panel leaves free
  /usr/bin/convert "$1" -crop "${free_width}x${window_height}+0+0" +repage "$2"
}
# Pixels of the scene that differ between two pictures.
scene_changed() {  # scene_changed PICTURE PICTURE
  scene "$1" "$work/scene_a.png"
  scene "$2" "$work/scene_b.png"
  changed "$work/scene_a.png" "$work/scene_b.png"
}
# Takes settled pictures until the scene differs from the one in BEFORE.
shot_after_change() {  # shot_after_change BEFORE AFTER
  for _ in $(seq 600); do
    settled_shot "$2" && [ "$(scene_changed "$1" "$2")" -gt 500 ] && return 0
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

# The first frames: the strip on a white background, and the panel. A window
# shows black until its first frame is drawn, which takes a while under a
# sanitizer.
for _ in $(seq 600); do
  settled_shot "$work/strip.png" && corner_is_white "$work/strip.png" && panel_is_drawn "$work/strip.png" && break
  sleep 0.1
done
read -r window_width window_height < <(/usr/bin/identify -format '%w %h' "$work/strip.png")
panel_at=$(panel_left "$work/strip.png")
# A column to spare beside the panel's border.
free_width=$((panel_at - 2))
check "the panel stands at the right edge (from x = $panel_at of $window_width)" \
  test "$panel_at" -gt "$((window_width / 2))" -a "$panel_at" -lt "$((window_width - 100))"
check "the background is white" corner_is_white "$work/strip.png"
check "the panel is drawn" panel_is_drawn "$work/strip.png"
strip_ink=$(ink "$work/strip.png")
check "the strip is drawn ($strip_ink per mille of the window)" test "$strip_ink" -gt 5 -a "$strip_ink" -lt 900

xdotool key --window "$window" q
check "q shows the flat layout" shot_after_change "$work/strip.png" "$work/flat.png"
xdotool key --window "$window" q
check "q again shows the strip" shot_after_change "$work/flat.png" "$work/again.png"
back=$(scene_changed "$work/strip.png" "$work/again.png")
check "the strip comes back as it was ($back pixels of the scene differ)" test "$back" -lt 200

xdotool key --window "$window" 1
check "1 prints r1 = 3.1" wait_for_line "r1 = 3.1"
check "the title follows the key" bash -c "xdotool getwindowname $window | grep -q '19.4779 cm'"

xdotool key --window "$window" shift+1
check "Shift+1 prints r1 = 3" wait_for_line "r1 = 3"

# Saving from the window: the design now shown, h = 5.3.
xdotool key --window "$window" 3 3 3
check "three presses of 3 reach h = 5.3" wait_for_line "h = 5.3"
xdotool key --window "$window" ctrl+s
# The start-up wrote the first "Wrote design.svg" line; the save writes the second.
saved() {
  [ "$(grep -c "^Wrote design.svg" "$work/console")" -ge 2 ] || grep -q '^\[ERROR\].*design.svg' "$work/console"
}
wait_until() {  # wait_until COMMAND...: bounded polling
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
check "Ctrl+S prints the writer's line" wait_until saved
check "the saved SVG is the strip with h = 5.3" grep -q "height 5.3 cm" "$work/design.svg"

# Where the panel's items are: its layout is the same on every machine,
# its font ImGui's own.
height_field="1000 128"
pages_box="1032 312"
colours_combo="1000 335"
by_turn_item="1000 390"

# A picture of one item of the panel, the height field.
field_shot() {  # field_shot FILE
  /usr/bin/convert "$1" -crop 178x18+950+120 +repage "$2"
}
# Settled pictures of the height field until it looks otherwise than in
# the picture given: the panel has drawn what the last events did to it.
field_changes_from() {  # field_changes_from FIELD_PICTURE
  for _ in $(seq 600); do
    settled_shot "$work/now.png" || return 1
    field_shot "$work/now.png" "$work/field_now.png"
    [ "$(changed "$1" "$work/field_now.png")" -gt 20 ] && cp "$work/field_now.png" "$work/field_seen.png" && return 0
    sleep 0.1
  done
  return 1
}
# A hand rests on an item before it clicks: the pointer is moved onto the
# panel's item at X Y and the click waits until the panel shows the item
# under it, so that a busy machine never hands the move and the click over
# as one.
rest_on() {  # rest_on X Y
  local box="160x16+$(($1 - 80))+$(($2 - 8))"
  settled_shot "$work/rest_before.png" || return 1
  /usr/bin/convert "$work/rest_before.png" -crop "$box" +repage "$work/rest_box_before.png"
  xdotool mousemove --window "$window" "$1" "$2"
  for _ in $(seq 600); do
    settled_shot "$work/rest_after.png" &&
      /usr/bin/convert "$work/rest_after.png" -crop "$box" +repage "$work/rest_box_after.png" &&
      [ "$(changed "$work/rest_box_before.png" "$work/rest_box_after.png")" -gt 20 ] && return 0
    sleep 0.1
  done
  return 1
}
# Ctrl+click into the height field, which turns it into a text field. Each
# step waits for the panel to show it: the pointer over the field, then the
# field taken, and only then are the button and Control let go, so that the
# panel surely saw Control down with the press, however slow it is.
type_into_height() {
  xdotool mousemove --window "$window" 300 700
  sleep 0.2
  settled_shot "$work/away.png" || return 1
  field_shot "$work/away.png" "$work/field_away.png"
  xdotool mousemove --window "$window" $height_field
  field_changes_from "$work/field_away.png" || return 1
  cp "$work/field_seen.png" "$work/field_hovered.png"
  xdotool keydown ctrl mousedown 1
  local taken=1
  field_changes_from "$work/field_hovered.png" && taken=0
  xdotool mouseup 1 keyup ctrl
  return $taken
}
lines_since() {  # lines_since N: the console's lines after its first N
  tail -n +"$(($1 + 1))" "$work/console"
}

# A value typed into a field is built once, on Enter: never half typed.
# (ImGui 1.86 reads special keys as held at each frame, so Return is held
# until its line is there.)
lines_before=$(wc -l <"$work/console")
check "Ctrl+click types into the height" type_into_height
xdotool type --window "$window" --delay 100 0.5
xdotool keydown Return
check "typing 0.5 and Enter prints h = 0.5" wait_for_line "h = 0.5"
xdotool keyup Return
typed=$(lines_since "$lines_before")
check "and nothing before it: no h = 0, no error ($(echo $typed))" test "$typed" = "h = 0.5"
check "and rebuilds: the title shows the height" bash -c "xdotool getwindowname $window | grep -q 'height 0.5 cm'"

# A value typed is built when the field is left, and its digits go to the
# field, not to the keys.
lines_before=$(wc -l <"$work/console")
check "Ctrl+click types into the height again" type_into_height
xdotool type --window "$window" --delay 100 71
# A click into the scene leaves the field. (Clicks ImGui remembers.)
xdotool mousemove --window "$window" 300 700
sleep 0.2
xdotool click 1
check "leaving the field prints h = 71" wait_for_line "h = 71"
typed=$(lines_since "$lines_before")
check "and the 1 typed did not change r1 ($(echo $typed))" test "$typed" = "h = 71"
panel_lets_go() {
  local n
  n=$(wc -l <"$work/console")
  xdotool key --window "$window" bracketright
  for _ in $(seq 20); do
    [ "$(wc -l <"$work/console")" -gt "$n" ] && return 0
    sleep 0.1
  done
  return 1
}
check "after a click into the scene the keys work again" wait_until panel_lets_go

# Undo and redo, from the keys: the resolution, then the typed height.
xdotool key --window "$window" ctrl+z
check "Ctrl+Z undoes the resolution" wait_for_line "Undo: Resolution: 100"
xdotool key --window "$window" ctrl+z
check "Ctrl+Z again the typed height" wait_for_line "Undo: h = 0.5"
xdotool key --window "$window" ctrl+y
check "Ctrl+Y redoes it" wait_for_line "Redo: h = 71"
xdotool key --window "$window" ctrl+shift+z
check "Ctrl+Shift+Z redoes the next" wait_for_line "Redo: Resolution: 110"
xdotool key --window "$window" ctrl+z ctrl+z
wait_for_line "Undo: h = 0.5"

# Show the pages: the flat view holds the page as the file prints it.
settled_shot "$work/wound_again.png"
check "the pointer rests on Show the pages" rest_on $pages_box
xdotool click 1
check "Show the pages shows a page" shot_after_change "$work/wound_again.png" "$work/pages.png"
page_box() {  # the grey outline of the page: its width and height in pixels
  /usr/bin/convert "$work/pages.png" -crop "${free_width}x${window_height}+0+0" +repage -fuzz 2% -trim \
    -format '%w %h' info:
}
read -r page_w page_h < <(page_box)
check "the page is A4 upright ($page_w x $page_h)" \
  test "$((page_h * 1000 / page_w))" -gt 1380 -a "$((page_h * 1000 / page_w))" -lt 1450
xdotool click 1
check "and hides it again" shot_after_change "$work/pages.png" "$work/no_pages.png"

# The winding: coloured by turn, the scene takes more than one colour.
hues() {  # hues PICTURE: colours of the scene, counted coarsely, that are not grey
  /usr/bin/convert "$1" -crop "${free_width}x${window_height}+0+0" +repage -colorspace HSL -channel R \
    -separate -depth 4 -format '%k' info:
}
hues_before=$(hues "$work/no_pages.png")
check "the pointer rests on the Colours field" rest_on $colours_combo
xdotool click 1
# The list opens below the field: its item is clicked once it is seen.
/usr/bin/convert "$work/no_pages.png" -crop 178x60+950+345 +repage "$work/list_closed.png"
list_open() {
  settled_shot "$work/list.png" && /usr/bin/convert "$work/list.png" -crop 178x60+950+345 +repage "$work/list_now.png" &&
    [ "$(changed "$work/list_closed.png" "$work/list_now.png")" -gt 200 ]
}
check "the Colours list opens" wait_until list_open
check "the pointer rests on the list's by turn" rest_on $by_turn_item
xdotool click 1
check "colouring by turn changes the strip" shot_after_change "$work/no_pages.png" "$work/by_turn.png"
hues_after=$(hues "$work/by_turn.png")
check "into more hues ($hues_before before, $hues_after now)" test "$hues_after" -gt "$((hues_before + 2))"
xdotool key --window "$window" q

# R frames the flat layout in the part of the window the panel leaves free.
settled_shot "$work/wound.png"
xdotool key --window "$window" q
shot_after_change "$work/wound.png" "$work/before_fit.png"
xdotool key --window "$window" R
# The panel may still be filling in its facts, so the test waits for the
# scene itself to be framed, not for any change of the picture.
framed() {
  settled_shot "$work/fitted.png" || return 1
  read -r fw fh fx fy < <(/usr/bin/convert "$work/fitted.png" -crop "${free_width}x${window_height}+0+0" +repage \
    -fuzz 3% -trim -format '%w %h %X %Y' info: | tr -d '+')
  { [ "$((fw * 100 / free_width))" -ge 60 ] || [ "$((fh * 100 / window_height))" -ge 60 ]; } &&
    [ "$fx" -gt 0 ] && [ "$fy" -gt 0 ] && [ "$((fx + fw))" -lt "$free_width" ] &&
    [ "$((fy + fh))" -lt "$window_height" ]
}
wait_until framed
check "R frames the flat layout (${fw}x${fh} at $fx,$fy)" \
  test "$((fw * 100 / free_width))" -ge 60 -o "$((fh * 100 / window_height))" -ge 60
check "none of it is cut off at the edges" \
  test "$fx" -gt 0 -a "$fy" -gt 0 -a "$((fx + fw))" -lt "$free_width" -a "$((fy + fh))" -lt "$window_height"
shaded_changed() {
  settled_shot "$work/flat_shaded.png" && [ "$(scene_changed "$work/fitted.png" "$work/flat_shaded.png")" -gt 500 ]
}
xdotool key --window "$window" F
check "F changes the shading of the scene" wait_until shaded_changed

# In a small window the panel folds up, leaving the scene the window.
panel_grey() {  # panel_grey PICTURE: pixels of the panel's own grey below its title bar
  /usr/bin/convert "$1" -crop +0+30 +repage -fill black +opaque 'srgb(240,240,240)' -fill white \
    -opaque 'srgb(240,240,240)' -format '%[fx:round(mean*w*h)]' info:
}
grey_before=$(panel_grey "$work/flat_shaded.png")
xdotool windowsize "$window" 560 420
folded() {
  settled_shot "$work/small.png" && [ "$(/usr/bin/identify -format '%w' "$work/small.png")" = 560 ] &&
    [ "$(panel_grey "$work/small.png")" -lt 50 ]
}
check "below 600 pixels the panel folds up ($grey_before panel pixels before)" wait_until folded

xdotool key Escape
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
check "the template was written before the window opened" test "$written_at_start" = yes
check "nothing was reported on the error stream" test ! -s "$work/stderr"

if [ "$failures" -gt 0 ]; then
  echo "console:"
  cat "$work/console"
  echo "error stream:"
  cat "$work/stderr"
fi
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
