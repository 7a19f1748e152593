#!/usr/bin/env bash
# Runs a command in a fresh Xvfb display. Exits 77 (CTest: skipped) when no X server can
# be started here, so a machine without one reports a skip rather than a failure.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
xvfb-run -a -s "-screen 0 1024x1024x24" "$@" 2> >(tee "$log" >&2)
status=$?
wait
if [ $status -ne 0 ] && grep -q "Xvfb failed to start" "$log"; then
  echo "no X server could be started: skipped" >&2
  exit 77
fi
exit $status
