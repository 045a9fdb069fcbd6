#!/usr/bin/env bash
# Runs a test program under a real X server and window manager of its own: Xvfb on a free display
# (it picks the number itself) with one screen of the given size, and openbox, which frames
# windows with a title bar as a desktop does. Usage: on_screen_test.sh <program> <WxH> <scale>
set -uo pipefail
program="$1"
size="$2"
scale="$3"

work=$(mktemp -d)
server=""
manager=""
stop_desktop() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  manager=""
  server=""
}
cleanup() {
  stop_desktop
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the server and the window manager; says why and fails when either does not come up.
start_desktop() {
  rm -f "$work/display"
  # -noreset: a server resets when its last client leaves and refuses clients while it does, and
  # the probe below is such a client.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/server.log" 2>&1 &
  server=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
  done
  local number
  number=$(head -n 1 "$work/display" 2>/dev/null)
  if [ -z "$number" ]; then
    echo "Xvfb did not start: $(cat "$work/server.log")"
    return 1
  fi
  export DISPLAY=":$number"
  # The server takes clients once a client can read its root window.
  for _ in $(seq 200); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.05
  done

  openbox --sm-disable >"$work/manager.log" 2>&1 &
  manager=$!
  # The window manager is up once it names itself on the root window.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.05
  done
  echo "openbox did not start on $DISPLAY: $(cat "$work/manager.log"); the server said: $(cat "$work/server.log")"
  return 1
}

# A server or window manager that fails to come up is the machine's hiccup, not the program's:
# another pair is started, a few times at most.
started=""
for attempt in 1 2 3; do
  if start_desktop; then
    started=yes
    break
  fi
  echo "attempt $attempt to start a desktop failed"
  stop_desktop
done
if [ -z "$started" ]; then
  echo "FAIL no desktop could be started"
  exit 1
fi

QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$program"
