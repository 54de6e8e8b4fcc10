#!/usr/bin/env bash
# first_steps.sh <build dir>: what the README tells a newcomer to run exists
# and runs: every ./scripts and ./build path it names, --help of each tool,
# the demo's dry runs, and the transmitter emulator as a tool (it keeps
# running with its input closed until a signal ends it, and takes its memory
# from a configuration file).
set -euo pipefail
build=$(realpath "$1")
root=$(realpath "$(dirname "$0")/../..")
work=$(mktemp -d)
emulator_pid=
finish() {
  [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Every command path in the README is there to run.
paths=$(grep -oE '\./(scripts/[a-z_]+\.sh|build/(src|tools)/[A-Za-z0-9_./-]*[A-Za-z0-9_-])' "$root/README.md" | sort -u)
[ -n "$paths" ] || fail "the README names no commands"
for path in $paths; do
  file=${path/#.\/build\//$build/}
  file=${file/#.\/scripts\//$root/scripts/}
  [ -x "$file" ] || fail "the README names $path, which is not there to run"
done

# Each row: a command line (words) and a text its output must hold.
emulator=$build/tools/tx_emulator/morvi-tx-emulator
while IFS='|' read -r command expected; do
  # shellcheck disable=SC2086 # the words of the command
  out=$(cd "$work" && $command 2>&1) || fail "$command: exit status $?: $out"
  grep -qF -- "$expected" <<<"$out" || fail "$command: \"$expected\" missing in: $out"
done <<ROWS
$emulator --help|--memory FILE
$emulator --help|MAJOR MINOR
$emulator --help|--silent-after N
$emulator --help|--baud N
$build/tools/ftdi_chip/morvi-adapter-emulator --help|--memory FILE
$build/src/cli/morvi-cli --help|check
$root/scripts/demo.sh --help|--usb
$root/scripts/demo.sh --dry-run --dir $work/demo|COM1=/dev/pts/N
$root/scripts/demo.sh --usb --dry-run --dir $work/demo|morvi-adapter-emulator --demo --
ROWS
[ ! -e "$work/demo" ] || fail "the dry run made the demo folder"

# A configuration file as memory; the emulator still runs with its input
# closed, and prints that memory when a signal ends it.
{
  for i in $(seq 0 127); do printf '%d\r\n' $(((i * 7) % 256)); done
  for i in $(seq 17); do printf 'trailer\r\n'; done
} >"$work/memory.txc"
"$emulator" --memory "$work/memory.txc" </dev/null >"$work/emulator.out" &
emulator_pid=$!
for _ in $(seq 600); do
  [ -s "$work/emulator.out" ] && break
  sleep 0.1
done
grep -q '^/dev/pts/' "$work/emulator.out" || fail "the emulator named no terminal: $(cat "$work/emulator.out")"
sleep 0.5
kill -0 "$emulator_pid" 2>/dev/null || fail "the emulator ended when its input was closed"
kill -TERM "$emulator_pid"
wait "$emulator_pid" || fail "the emulator ended with status $? on SIGTERM"
emulator_pid=
[ "$(sed -n '2,129p' "$work/emulator.out" | cut -d' ' -f2)" = "$(head -n128 "$work/memory.txc" | tr -d '\r')" ] ||
  fail "the emulator's memory is not the file's"
echo "README commands, --help, dry runs and the emulator as a tool check out"
