# Whether tools/run.sh starts the simulated instrument, and as which COM port. Sourced by run.sh
# and by its test.
#
# The simulator stands in only where no real line can be, so that it never hides an instrument nor
# stands beside one:
#   - ZKV_SIMULATOR=1 asks for it and ZKV_SIMULATOR=0 forbids it, whatever the machine holds;
#   - otherwise it does not start when the ports folder holds a COM<N> entry (a link to a
#     pseudo-terminal counts only while a running simulator's lock file marks it: one stopped hard
#     leaves its link behind), when a USB serial line exists
#     (/dev/ttyUSB*, /dev/ttyACM*), or when an instrument answers the search's broadcast on a
#     built-in port (a /dev/ttyS* whose UART type the kernel knows) or such a port cannot be asked.
# It is published as the first COM<N> that has no entry in the folder and no built-in port behind
# /dev/ttyS<N-1>, so a built-in port that nothing answered on stays reachable as itself.
#
# zkv_simulator_rule PORTS_FOLDER [DEV_ROOT [SYS_ROOT [PROC_ROOT]]]
# prints one line, "start COM<N>: <why>" or "skip: <why>". The roots default to /dev, /sys and
# /proc. zkv_ask_line DEVICE asks a line (the test replaces it): status 0 an instrument answered,
# 1 nothing answered, 2 the line could not be asked (another program holds it, say).

zkv_tools_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

zkv_ask_line() { python3 "$zkv_tools_dir/line_probe.py" "$1" >/dev/null 2>&1; }

# The UART type of a ttyS device by its name, empty when none is known.
zkv_uart_type() {
  local name="$1" sys="$2" proc="$3" type line
  # /proc names the type (readable by root only); /sys gives its number to everyone.
  line=$(grep -E "^${name#ttyS}: " "$proc/tty/driver/serial" 2>/dev/null || true)
  type=$(sed -n 's/.*uart:\([^ ]*\).*/\1/p' <<<"$line")
  if [ -n "$type" ]; then
    if [ "$type" != unknown ]; then echo "$type"; fi
    return 0
  fi
  type=$(cat "$sys/class/tty/$name/type" 2>/dev/null || true)
  if [ -n "$type" ] && [ "$type" != 0 ]; then echo "type $type"; fi
  return 0
}

# Whether a running program's lock file (LCK..<device> in $ZKV_LOCKS, else /run/lock) names the
# device. The simulator marks the pseudo-terminal it publishes so.
zkv_marked_by_running_program() {
  local lock pid
  lock="${ZKV_LOCKS:-/run/lock}/LCK..${1##*/}"
  pid=$(head -c 64 "$lock" 2>/dev/null | tr -d ' \n' || true)
  [[ "$pid" =~ ^[0-9]+$ ]] && [ "$pid" -gt 0 ] && [ -d "/proc/$pid" ]
}

# Whether a COM<N> entry of the folder may lead to a line. A link to a pseudo-terminal counts only
# while a running program has marked it as its own: a simulator stopped hard leaves its link, and
# the kernel hands that pseudo-terminal's number to the next terminal that opens. Any other link
# counts, also one to an adapter that is unplugged now.
zkv_entry_counts() {
  local entry="$1" dev="$2" target
  if [ ! -L "$entry" ]; then
    [ -e "$entry" ]
    return
  fi
  target=$(readlink "$entry")
  if [[ "$target" == "$dev"/pts/* ]]; then
    zkv_marked_by_running_program "$target"
    return
  fi
  return 0
}

# The first COM<N> entry of the folder that may lead to a line, as "COM<N> -> target".
zkv_port_entry() {
  local ports="$1" dev="$2" entry name
  for entry in "$ports"/COM*; do
    name="${entry##*/}"
    [[ "$name" =~ ^COM[0-9]+$ ]] || continue
    zkv_entry_counts "$entry" "$dev" || continue
    echo "$name -> $(readlink "$entry" || echo "$entry")"
    return 0
  done
  return 0
}

# The built-in ports, one "device type" a line.
zkv_builtin_ports() {
  local dev="$1" sys="$2" proc="$3" device type
  for device in "$dev"/ttyS*; do
    [ -e "$device" ] || continue
    type=$(zkv_uart_type "${device##*/}" "$sys" "$proc")
    if [ -n "$type" ]; then echo "$device $type"; fi
  done
  return 0
}

# The first COM number with no entry in the folder and no built-in port behind it.
zkv_free_port() {
  local ports="$1" dev="$2" builtin="$3" n
  for ((n = 1; n <= 255; n++)); do
    zkv_entry_counts "$ports/COM$n" "$dev" && continue
    grep -q "^$dev/ttyS$((n - 1)) " <<<"$builtin" && continue
    echo "$n"
    return 0
  done
  return 0
}

zkv_simulator_rule() {
  local ports="$1" dev="${2:-/dev}" sys="${3:-/sys}" proc="${4:-/proc}" found device type builtin port answer
  local quiet=""
  if [ "${ZKV_SIMULATOR:-}" = 0 ]; then
    echo "skip: ZKV_SIMULATOR=0 forbids it"
    return 0
  fi
  builtin=$(zkv_builtin_ports "$dev" "$sys" "$proc")
  if [ "${ZKV_SIMULATOR:-}" != 1 ]; then
    found=$(zkv_port_entry "$ports" "$dev")
    if [ -n "$found" ]; then
      echo "skip: the ports folder $ports holds $found"
      return 0
    fi
    for device in "$dev"/ttyUSB* "$dev"/ttyACM*; do
      if [ -e "$device" ]; then
        echo "skip: $device is a serial line"
        return 0
      fi
    done
    while read -r device type; do
      [ -n "$device" ] || continue
      answer=0
      zkv_ask_line "$device" || answer=$?
      if [ "$answer" = 0 ]; then
        echo "skip: an instrument answers on $device (COM$((${device##*ttyS} + 1)))"
        return 0
      fi
      if [ "$answer" != 1 ]; then
        echo "skip: $device (COM$((${device##*ttyS} + 1))) could not be asked; another program may hold it"
        return 0
      fi
      quiet="$quiet, ${device##*/} ($type)"
    done <<<"$builtin"
  fi
  port=$(zkv_free_port "$ports" "$dev" "$builtin")
  if [ -z "$port" ]; then
    echo "skip: every COM number from 1 to 255 is taken"
    return 0
  fi
  if [ "${ZKV_SIMULATOR:-}" = 1 ]; then
    echo "start COM$port: ZKV_SIMULATOR=1 asks for it"
  elif [ -n "$quiet" ]; then
    echo "start COM$port: the ports folder $ports holds no COM entry, no USB serial line exists and no instrument answered on the built-in ports ${quiet#, }"
  else
    echo "start COM$port: the ports folder $ports holds no COM entry and no serial hardware was found"
  fi
}
