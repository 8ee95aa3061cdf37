#!/bin/sh
# Runs a command under an X server of its own: Xvfb on the first free display (-displayfd),
# with DISPLAY set and Qt on its xcb platform. The server is stopped when the command ends;
# the command's exit code is this script's.
#   xvfbrun.sh <command> [arguments...]
# XVFB_SCREEN sets the screen (default 1280x1024x24, as xvfb-run gives scripts/run).
set -eu
if [ $# -eq 0 ]; then
  echo "xvfbrun: no command" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "xvfbrun: Xvfb is missing (scripts/setup installs it)" >&2
  exit 2
fi
folder="$(mktemp -d)"
server=""
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap stop_server EXIT
trap 'exit 143' TERM INT HUP

# Xvfb writes the display number it took into the pipe once it accepts connections.
mkfifo "$folder/display"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
  3>"$folder/display" 2>"$folder/xvfb.log" &
server=$!
if ! read -r number <"$folder/display" || [ -z "$number" ]; then
  echo "xvfbrun: Xvfb did not start:" >&2
  cat "$folder/xvfb.log" >&2
  exit 1
fi

status=0
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
