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
cleanup() {
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
number=$(head -n 1 "$work/display" 2>/dev/null)
if [ -z "$number" ]; then
  echo "FAIL Xvfb did not start: $(cat "$work/server.log")"
  exit 1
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
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  kill -0 "$manager" 2>/dev/null || break
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  echo "FAIL openbox did not start: $(cat "$work/manager.log")"
  exit 1
fi

QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" "$program"
