#!/usr/bin/env bash
# demo.sh [--usb [--standard]] [--dir FOLDER] [--build-dir DIR] [--dry-run]:
# Morvi tried without a transmitter. Builds the program and the emulator it
# needs, starts an emulated transmitter holding a plausible configuration and
# the window in a demo folder outside the checkout, wired to each other, so
# that "Auslesen" and "Programmieren" work at once. The emulator ends with the
# window.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  cat <<'TEXT'
usage: ./scripts/demo.sh [--usb [--standard]] [--dir FOLDER] [--build-dir DIR] [--dry-run]

Starts Morvi with an emulated transmitter (firmware 2.20, a configuration
with keys of every class) and ends the emulator when the window closes.

  (no option)   over the serial link: the transmitter emulator on a
                pseudo-terminal, COM1 mapped to it in morvi-ports.ini
  --usb         over the USB programming adapter, emulated below Debian's
                libftdi1 and libusb: "USB-Adapter QZK00001 gefunden" a second
                after start, transfers in the fast exchange ("schnelle
                USB-Übertragung", logged as "USB schnell")
  --standard    with --usb: the standard exchange with its fixed waits
  --dir FOLDER  the demo folder (default: $XDG_RUNTIME_DIR/morvi-demo, else
                /tmp/morvi-demo-<uid>); Morvi's settings, morvi-ports.ini,
                morvi-extras.ini, saved files, backups and the programming log
                of the demo go there, never into the checkout
  --build-dir DIR  use the programs already built in DIR and build nothing
                (for tests and CI)
  --dry-run     print what would be done, do nothing
TEXT
}

usb=
fast=1
folder=
build=
dry=
while [ $# -gt 0 ]; do
  case $1 in
  --usb) usb=1 ;;
  --standard) fast=0 ;;
  --dir) folder=${2:?--dir needs a folder}; shift ;;
  --build-dir) build=$(cd "${2:?--build-dir needs a folder}" && pwd); shift ;;
  --dry-run) dry=1 ;;
  -h | --help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
  esac
  shift
done
[ -n "$usb" ] || [ "$fast" = 1 ] || { echo "--standard goes with --usb" >&2; exit 2; }
if [ -z "$folder" ]; then
  if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ]; then
    folder=$XDG_RUNTIME_DIR/morvi-demo
  else
    folder=/tmp/morvi-demo-$(id -u)
  fi
fi
bin=${build:-$root/build}
morvi=$bin/src/shell/morvi
if [ -n "$usb" ]; then
  emulator=$bin/tools/ftdi_chip/morvi-adapter-emulator
  target=morvi-adapter-emulator
else
  emulator=$bin/tools/tx_emulator/morvi-tx-emulator
  target=morvi_tx_emulator_cli
fi
# Without a display the window goes to a virtual X server, as with run.sh.
display=()
shown_display=
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
  shown_display='xvfb-run -a -s "-screen 0 1280x1024x24" '
fi

if [ -n "$dry" ]; then
  [ -n "$build" ] || echo "build: ./scripts/setup.sh; ./scripts/build.sh build -- morvi $target"
  echo "demo folder: $folder"
  if [ -n "$usb" ]; then
    echo "write: $folder/morvi-extras.ini (schnell=$fast, the recent files kept)"
    echo "start: cd $folder && $shown_display$emulator --demo -- $morvi"
  else
    echo "start: $emulator --demo (prints its pseudo-terminal /dev/pts/N)"
    echo "write: $folder/morvi-ports.ini (COM1=/dev/pts/N)"
    echo "start: cd $folder && $shown_display$morvi"
    echo "end: the emulator when the window closes"
  fi
  exit 0
fi

if [ -z "$build" ]; then
  "$root/scripts/setup.sh"
  echo "Building Morvi and the emulator it talks to (not the tests) ..."
  "$root/scripts/build.sh" build -- morvi "$target"
fi

mkdir -p -m 700 "$folder"
cd "$folder"
# Backups and the programming log of the demo's runs stay with the demo.
export XDG_DATA_HOME=$folder/data
window=
emulator_pid=
finish() {
  trap - EXIT INT TERM HUP
  [ -n "$window" ] && kill -TERM "$window" 2>/dev/null && wait "$window" 2>/dev/null
  [ -n "$emulator_pid" ] && kill -TERM "$emulator_pid" 2>/dev/null && wait "$emulator_pid" 2>/dev/null
  return 0
}
trap finish EXIT
trap 'finish; exit 130' INT
trap 'finish; exit 143' TERM HUP

echo "Demo folder: $folder (settings, port mapping, saved files, backups)"
if [ -n "$usb" ]; then
  rm -f morvi-ports.ini
  # The fast choice goes first; the recent files of earlier demos stay.
  { printf 'schnell=%s\r\n' "$fast"; grep -v '^schnell=' morvi-extras.ini 2>/dev/null || true; } >morvi-extras.ini.new
  mv morvi-extras.ini.new morvi-extras.ini
  [ "$fast" = 1 ] && exchange="schnelle USB-Übertragung" || exchange="standard exchange"
  "${display[@]}" "$emulator" --demo -- "$morvi" &
  window=$!
  echo "Morvi on the emulated USB adapter QZK00001 ($exchange), emulator PID $window: close the window to end the demo."
else
  "$emulator" --demo >emulator.out &
  emulator_pid=$!
  pty=
  for _ in $(seq 200); do
    pty=$(head -n1 emulator.out 2>/dev/null || true)
    [ -n "$pty" ] && break
    kill -0 "$emulator_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$pty" ] || { echo "the transmitter emulator did not start" >&2; exit 1; }
  printf 'COM1=%s\n' "$pty" >morvi-ports.ini
  echo "Transmitter emulator PID $emulator_pid on $pty, mapped to COM1: close the window to end the demo."
  "${display[@]}" "$morvi" &
  window=$!
fi
status=0
wait "$window" || status=$?
window=
finish
exit "$status"
