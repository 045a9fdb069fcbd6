#!/usr/bin/env bash
# The run command's probe of a line, against real lines: the simulated instrument on its
# pseudo-terminal answers; a pseudo-terminal nobody answers on, a missing device and a line another
# program holds do not. Usage: line_probe_test.sh <tools/line_probe.py> <zkvsim>
set -uo pipefail
probe="$1"
zkvsim="$2"

work=$(mktemp -d)
sim_pid=""
silent_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  [ -n "$silent_pid" ] && kill "$silent_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

# expect <case> <exit status> <device> [wait seconds]
expect() {
  local name="$1" wanted="$2" device="$3" wait="${4:-1.5}" got
  ZKV_LOCKS="$work/locks" python3 "$probe" "$device" "$wait"
  got=$?
  if [ "$got" != "$wanted" ]; then
    echo "FAIL $name: exit $got, wanted $wanted"
    failures=$((failures + 1))
  else
    echo "ok   $name: exit $got"
  fi
}

# Waits until a link appears, as long as the process that makes it lives.
await_link() {
  local link="$1" pid="$2"
  for _ in $(seq 100); do
    [ -L "$link" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

mkdir -p "$work/ports" "$work/locks"
# The simulator marks its line with a lock file of its own and still answers on it.
ZKV_LOCKS="$work/locks" "$zkvsim" --port 5 --folder "$work/ports" >/dev/null &
sim_pid=$!
if await_link "$work/ports/COM5" "$sim_pid"; then
  if [ ! -e "$work/locks/LCK..$(basename "$(readlink "$work/ports/COM5")")" ]; then
    echo "FAIL the simulator did not mark its line with its lock file"
    failures=$((failures + 1))
  fi
  expect "the simulated instrument" 0 "$work/ports/COM5"
else
  echo "FAIL the simulator never published COM5"
  failures=$((failures + 1))
fi

# A pseudo-terminal whose other side is held open and never answers.
python3 -c '
import os, pty, sys, time
master, slave = pty.openpty()
os.symlink(os.ttyname(slave), sys.argv[1])
time.sleep(60)
' "$work/silent" &
silent_pid=$!
if await_link "$work/silent" "$silent_pid"; then
  expect "a line nobody answers on" 1 "$work/silent" 0.3
  # A lock file naming a running program that uses the line (not its far end, which marks it as a
  # simulator does): the line is in use and is not asked.
  lock="$work/locks/LCK..$(basename "$(readlink -f "$work/silent")")"
  sleep 60 &
  user_pid=$!
  printf '%10d\n' "$user_pid" >"$lock"
  expect "a line another program holds" 2 "$work/silent" 0.3
  kill "$user_pid" 2>/dev/null
  printf '%10d\n' "$silent_pid" >"$lock"
  expect "a line its far end marks as its own" 1 "$work/silent" 0.3
else
  echo "FAIL the silent pseudo-terminal was never made"
  failures=$((failures + 1))
fi

expect "a device that does not exist" 2 "$work/no-such-device" 0.3

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
