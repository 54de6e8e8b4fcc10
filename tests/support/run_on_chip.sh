#!/usr/bin/env bash
# run_on_chip.sh <test> [args...]: runs a test with umockdev's preload library,
# so that libusb in it reaches the FT232R the test emulates. In a sanitizer
# build the sanitizer's runtime then does not come first, which it accepts
# when told.
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
exec "$@"
