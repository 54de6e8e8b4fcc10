#!/usr/bin/env bash
# demo_window.sh <morvi> <morvi-tx-emulator> <build dir> [--usb]: the demo
# command as a newcomer runs it (./scripts/demo.sh, here with the programs of
# this build): "Auslesen" clicked in its window gives the demo configuration
# byte for byte (saved through "Datei → Speichern"), "Programmieren" clicked
# and confirmed by key succeeds over the demo's link, and when the window
# closes the demo and its emulator end. Needs a display with a window manager
# (tests/support/run_on_x.sh gives one).
set -euo pipefail

. "$(dirname "$0")/x_session.sh"
emulator=$(realpath "$2")
build=$(realpath "$3")
mode=${4:-}
demo=$(realpath "$(dirname "$0")/../../scripts/demo.sh")
# In a sanitizer build the sanitizer's runtime does not come first beside
# umockdev's preload library, which it accepts when told.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'; }
click() {
  local base=($1)
  xdotool mousemove $((base[0] + $2)) $((base[1] + $3))
  sleep 0.05
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}
# Waits up to a minute (a hang guard) for a file to exist and hold something.
await() {
  for _ in $(seq 600); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "nothing in $1"
}

# The demo configuration as the emulator holds it: its memory, printed when it ends.
"$emulator" --demo >"$work/reference" &
reference=$!
await "$work/reference"
kill -TERM "$reference"
wait "$reference"
expected=$(sed -n '2,129p' "$work/reference" | cut -d' ' -f2)
[ "$(sed -n 97p "$work/reference")" = "95: 24" ] || fail "not the demo configuration: $(sed -n 97p "$work/reference")"

folder=$work/demo
"$demo" --build-dir "$build" --dir "$folder" $mode >"$work/demo.out" 2>&1 &
pid=$!
main=$(window "^Konfiguration Sender \\(max\\. 16-Tasten\\) \$")

# Once a read is complete the save dialog offers "Sender_<date>.txc". A save
# made before (the delayed start-up or, over USB, the adapter search a second
# after it still to come, the read still running) is thrown away and the read
# clicked again, each time with a longer wait.
saved=
for attempt in $(seq 12); do
  at=$(origin "$main") # the start-up may still move the window onto the screen
  click "$at" 396 538 # "Auslesen"
  sleep "$attempt"
  xdotool key --delay 60 alt+d s
  window "^Datei Speichern$" >/dev/null
  xdotool key Return
  gone "^Datei Speichern$"
  sleep 0.3
  saved=$(find "$folder" -maxdepth 1 -name 'Sender_*.txc' | head -n1)
  [ -n "$saved" ] && break
  find "$folder" -maxdepth 1 -name '*.txc' -delete
done
[ -n "$saved" ] || fail "the read did not end in the window"
await "$saved"
[ "$(head -n128 "$saved" | tr -d '\r')" = "$expected" ] || fail "the read gave another configuration than the demo's"

# Programming, confirmed by key, over the demo's link.
click "$at" 396 477 # "Programmieren"
question=$(window "^morvi\$")
xdotool windowactivate --sync "$question" key --delay 60 alt+j
log="$folder/data/morvi/backups/programmierprotokoll.txt"
await "$log"
line=$(tail -n1 "$log")
if [ "$mode" = --usb ]; then link="USB schnell"; else link=COM1; fi
[ "$(cut -f2 <<<"$line")" = "$link" ] || fail "link of the run: $line"
[ "$(cut -f5 <<<"$line")" = "erfolgreich" ] || fail "result of the run: $line"

# Closing the window ends the demo and its emulator.
emulator_pid=$(grep -o 'PID [0-9]*' "$work/demo.out" | head -n1 | cut -d' ' -f2)
[ -n "$emulator_pid" ] || fail "the demo named no emulator: $(cat "$work/demo.out")"
xdotool windowactivate --sync "$main" key alt+F4
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the demo still runs after its window closed"
wait "$pid" || fail "the demo ended with status $?: $(cat "$work/demo.out")"
pid=
kill -0 "$emulator_pid" 2>/dev/null && fail "the emulator (PID $emulator_pid) still runs after the demo"
echo "demo ${mode:-serial}: read the demo configuration, programmed ($line), emulator ended with the window"
