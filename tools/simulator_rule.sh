# Whether tools/run.sh puts the simulated instrument on COM1. Sourced by run.sh and by its test.
#
# The simulator stands in only where no real line can be, so that it never hides an instrument:
#   - ZKV_SIMULATOR=1 asks for it, whatever the machine holds (unless COM1 already leads somewhere);
#   - otherwise it starts only when the ports folder holds no COM<N> entry (a link left behind by a
#     simulator whose pseudo-terminal is gone does not count) and no serial hardware exists: no
#     /dev/ttyUSB*, no /dev/ttyACM*, and no /dev/ttyS* whose UART type is known (a built-in port;
#     the kernel lists every possible ttyS, those without a UART as type 0 or "unknown").
#
# zkv_simulator_rule PORTS_FOLDER [DEV_ROOT [SYS_ROOT [PROC_ROOT]]]
# prints one line, "start: <why>" or "skip: <why>". The roots default to /dev, /sys and /proc.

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

# The first COM<N> entry of the folder that may lead to a line, as "COM<N> -> target".
zkv_port_entry() {
  local ports="$1" dev="$2" entry name target
  for entry in "$ports"/COM*; do
    name="${entry##*/}"
    [[ "$name" =~ ^COM[0-9]+$ ]] || continue
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    target=$(readlink "$entry" || echo "$entry")
    # A link to a pseudo-terminal that is gone was left by a simulator that was stopped hard.
    if [ ! -e "$entry" ] && [[ "$target" == "$dev"/pts/* ]]; then continue; fi
    echo "$name -> $target"
    return 0
  done
  return 0
}

zkv_simulator_rule() {
  local ports="$1" dev="${2:-/dev}" sys="${3:-/sys}" proc="${4:-/proc}" found device type
  if [ "${ZKV_SIMULATOR:-}" = 1 ]; then
    if [ -e "$ports/COM1" ]; then
      echo "skip: ZKV_SIMULATOR=1 asks for it, but COM1 in $ports already leads to $(readlink -f "$ports/COM1")"
    else
      echo "start: ZKV_SIMULATOR=1 asks for it"
    fi
    return 0
  fi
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
  for device in "$dev"/ttyS*; do
    [ -e "$device" ] || continue
    type=$(zkv_uart_type "${device##*/}" "$sys" "$proc")
    if [ -n "$type" ]; then
      echo "skip: $device (COM$((${device##*ttyS} + 1))) is a serial port with a UART ($type)"
      return 0
    fi
  done
  echo "start: the ports folder $ports holds no COM entry and no serial hardware was found"
}
