#!/bin/sh
# Runs a command on a private desktop: its own X server (Xvfb, which picks a free display number
# itself, so parallel runs never collide) and its own session bus started from a configuration
# that activates no installed service. Usage: run-desktop.sh <bus configuration> <command>...
set -eu
config="$1"
shift
work="$(mktemp -d "${TMPDIR:-/tmp}/tw-desktop-XXXXXXXX")"
cleanup() {
  if [ -n "${xvfb:-}" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
# Xvfb writes the display number once it accepts connections.
tries=0
until [ -s "$work/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 400 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "run-desktop.sh: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
export TW_PRIVATE_DESKTOP=1
status=0
dbus-run-session --config-file="$config" -- "$@" || status=$?
exit "$status"
