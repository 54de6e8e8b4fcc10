#!/usr/bin/env bash
# adapter_window.sh <morvi> <morvi-adapter-emulator>: the built program on the
# USB adapter emulated below libusb, through Debian's libftdi1 and libusb. It
# finds the adapter by itself; "Programmieren", clicked and confirmed by key,
# programs the transmitter behind it: the programming log records the run as
# successful over "USB", after a backup of the memory before it. Needs a
# display with a window manager (tests/support/run_on_x.sh gives one).
set -euo pipefail

. "$(dirname "$0")/x_session.sh"
emulator=$(realpath "$2")
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'; }

cd "$work"
export XDG_DATA_HOME="$work/data"
# In a sanitizer build the sanitizer's runtime does not come first beside
# umockdev's preload library, which it accepts when told.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
log="$XDG_DATA_HOME/morvi/backups/programmierprotokoll.txt"
"$emulator" -- "$morvi" &
pid=$!
main=$(window "^Konfiguration Sender \\(max\\. 16-Tasten\\) \$")
# The delayed start-up, then the adapter search a second after it.
sleep 2.5
read -r x y < <(origin "$main")
xdotool mousemove $((x + 396)) $((y + 477)) # "Programmieren"
sleep 0.05
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
question=$(window "^morvi\$")
xdotool windowactivate --sync "$question" key --delay 60 alt+j
for _ in $(seq 200); do
  [ -s "$log" ] && break
  sleep 0.1
done
[ -s "$log" ] || fail "no programming log after the run"
line=$(tail -n1 "$log")
[ "$(cut -f2 <<<"$line")" = "USB" ] || fail "link of the run: $line"
[ "$(cut -f5 <<<"$line")" = "erfolgreich" ] || fail "result of the run: $line"
ls "$XDG_DATA_HOME"/morvi/backups/*_USB.txc >/dev/null || fail "no backup before the run"
echo "programmed over the emulated adapter: $line"
# The emulator hands the end on to the window, which writes its settings into
# the working folder; both are gone before the folder is removed.
kill "$pid"
wait "$pid" || true
pid=
