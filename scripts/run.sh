#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Morvi and starts it. Only the program is
# built here (the tests, fake libraries and benchmark are built by
# ./scripts/test.sh), so the window comes up in the time the program takes to
# build; a later start rebuilds only what changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
echo "Building Morvi (the program only; ./scripts/test.sh builds the tests), then starting it ..."
"$root/scripts/build.sh" build -- morvi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Morvi on a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$root/build/src/shell/morvi"
fi
exec "$root/build/src/shell/morvi"
