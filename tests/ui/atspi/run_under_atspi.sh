#!/bin/sh
# Runs a command inside its own X server and D-Bus session with the accessibility bus up, the
# way a desktop with a screen reader is; everything it started ends with it.
set -eu
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
# Under AddressSanitizer the X keyboard library's strndup is handed a length past its string's
# end, which the strict check reports at every start on X; the rest of the checks hold.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
  export ASAN_OPTIONS
fi
exec xvfb-run -a dbus-run-session -- sh -c '
  # Qt waits for the accessibility bus but never starts it; asking for its address does.
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null
  exec "$@"' sh "$@"
