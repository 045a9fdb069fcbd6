#!/usr/bin/env bash
# Sets up, builds and runs the workstation. Where no real line can be (tools/simulator_rule.sh
# says when, and as which COM port), a simulated instrument is published first and stopped again
# when the workstation ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/simulator_rule.sh
bash tools/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

bin=build/release
ports="${ZKV_PORTS:-/var/lib/zkvdesk/ports}"
export ZKV_PORTS="$ports"
mkdir -p "$ports"
# The simulator marks its line with a lock file there; without one its link would count as left behind.
mkdir -p "${ZKV_LOCKS:-/run/lock}"

sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; wait 2>/dev/null || true; }
trap cleanup EXIT INT TERM

decision=$(zkv_simulator_rule "$ports")
sim_port=""
if [[ "$decision" =~ ^start\ COM([0-9]+):\ (.*)$ ]]; then
  sim_port="${BASH_REMATCH[1]}"
  echo "Simulator: started as COM$sim_port (${BASH_REMATCH[2]})."
  [ "$sim_port" = 1 ] || echo "Simulator: search COM1 to COM$sim_port on the connection page to find it."
  "$bin/sim/zkvsim" --port "$sim_port" --folder "$ports" &
  sim_pid=$!
  # A link left by a simulator stopped hard may stand there already: wait for the one it marks as its own.
  for _ in $(seq 50); do
    kill -0 "$sim_pid" 2>/dev/null || { echo "Simulator: it did not start."; sim_pid=""; break; }
    zkv_entry_counts "$ports/COM$sim_port" /dev && break
    sleep 0.1
  done
else
  echo "Simulator: not started (${decision#skip: }). ZKV_SIMULATOR=1 starts it anyway."
fi

if [ -x "$bin/app/zkvdesk" ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the workstation runs under Xvfb."
    xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/app/zkvdesk" "$@"
  else
    "$bin/app/zkvdesk" "$@"
  fi
elif [ -n "$sim_pid" ]; then
  echo "The simulated instrument answers on COM$sim_port until you press Ctrl+C."
  wait "$sim_pid"
fi
