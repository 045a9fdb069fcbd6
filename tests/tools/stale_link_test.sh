#!/usr/bin/env bash
# A simulator stopped hard leaves its COM link behind, and the kernel hands the link's
# pseudo-terminal to the next terminal that opens. Against the real simulator and real
# pseudo-terminals: the link counts as a line only while the simulator runs, and the stale one
# neither makes the run command's rule skip the simulator nor keeps a new simulator from starting.
# Usage: stale_link_test.sh <tools/simulator_rule.sh> <zkvsim>
set -uo pipefail
source "$1"
zkvsim="$2"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
ports="$work/ports"
export ZKV_LOCKS="$work/locks"
mkdir -p "$ports" "$ZKV_LOCKS"

check() {
  local name="$1" wanted="$2" got
  got=$(zkv_port_entry "$ports" /dev)
  if [[ ( "$wanted" = none && -n "$got" ) || ( "$wanted" != none && "$got" != "$wanted -> "* ) ]]; then
    echo "FAIL $name: the rule found \"$got\", wanted $wanted"
    failures=$((failures + 1))
  else
    echo "ok   $name: ${got:-no entry that counts}"
  fi
}

# Waits until COM1 leads to a line its simulator has marked, as long as that simulator lives.
await_simulator() {
  for _ in $(seq 100); do
    zkv_entry_counts "$ports/COM1" /dev && return 0
    kill -0 "$1" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

"$zkvsim" --port 1 --folder "$ports" >/dev/null 2>&1 &
first=$!
pids+=("$first")
await_simulator "$first" || { echo "FAIL the first simulator never published COM1"; exit 1; }
check "a running simulator's link" COM1

kill -KILL "$first"
wait "$first" 2>/dev/null
[ -L "$ports/COM1" ] || { echo "FAIL a simulator stopped hard left no link to test with"; exit 1; }

# The next terminal: a pseudo-terminal held open by a program that is no simulator. COM1 is made
# to lead to it, as it does once the kernel gives the stale number out again.
python3 -c '
import os, pty, sys, time
master, slave = pty.openpty()
print(os.ttyname(slave), flush=True)
time.sleep(60)
' >"$work/terminal" &
pids+=("$!")
for _ in $(seq 100); do [ -s "$work/terminal" ] && break; sleep 0.05; done
terminal=$(head -n 1 "$work/terminal")
[ -c "$terminal" ] || { echo "FAIL no terminal was made"; exit 1; }
ln -sfn "$terminal" "$ports/COM1"
check "COM1 left by the simulator, leading to another terminal now" none
if [ "$(zkv_free_port "$ports" /dev "")" != 1 ]; then
  echo "FAIL COM1 is not offered to the simulator again"
  failures=$((failures + 1))
fi

"$zkvsim" --port 1 --folder "$ports" >"$work/second.out" 2>&1 &
second=$!
pids+=("$second")
if await_simulator "$second"; then
  check "a new simulator takes COM1 over" COM1
  if [ "$(readlink "$ports/COM1")" = "$terminal" ]; then
    echo "FAIL COM1 still leads to the other terminal"
    failures=$((failures + 1))
  fi
else
  echo "FAIL the new simulator did not start: $(cat "$work/second.out")"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "all cases passed"
