#!/usr/bin/env bash
# The run command's rule for the simulator, on made-up machines: a ports folder and /dev, /sys and
# /proc roots of each case's own. Usage: simulator_rule_test.sh <tools/simulator_rule.sh>
set -uo pipefail
source "$1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A machine with nothing: an empty ports folder, a /dev with a pseudo-terminal, no serial line.
machine() {
  root="$work/$1"
  mkdir -p "$root/ports" "$root/dev/pts" "$root/sys/class/tty" "$root/proc/tty/driver"
  touch "$root/dev/pts/3"
}

# A ttyS device with the UART type /sys gives (a number) and /proc gives (a name); "-" leaves one out.
serial_port() {
  local index="$1" sys_type="$2" proc_type="$3"
  touch "$root/dev/ttyS$index"
  if [ "$sys_type" != - ]; then
    mkdir -p "$root/sys/class/tty/ttyS$index"
    echo "$sys_type" >"$root/sys/class/tty/ttyS$index/type"
  fi
  if [ "$proc_type" != - ]; then
    echo "$index: uart:$proc_type port:000003F8 irq:4" >>"$root/proc/tty/driver/serial"
  fi
}

# expect <case> <"start COM<N>"|skip> <text the reason names> [ZKV_SIMULATOR]
expect() {
  local name="$1" verdict="$2" names="$3" asked="${4:-}" got
  got=$(ZKV_SIMULATOR="$asked" zkv_simulator_rule "$root/ports" "$root/dev" "$root/sys" "$root/proc")
  if [[ "$got" != "$verdict: "* || "$got" != *"$names"* ]]; then
    echo "FAIL $name: got \"$got\", wanted $verdict naming \"$names\""
    failures=$((failures + 1))
  else
    echo "ok   $name: $got"
  fi
}

# No line is asked for real: a file beside a device says what asking it gives.
zkv_ask_line() {
  [ -e "$1.answers" ] && return 0
  [ -e "$1.held" ] && return 2
  return 1
}

machine empty
expect "an empty folder and no serial hardware" "start COM1" "no COM entry"

# A pseudo-terminal counts as a line only while a running program's lock file marks it; its
# number goes to the next terminal once the simulator that linked it has been stopped hard.
ended_pid=$(sh -c 'echo $$')
mark() { printf '%10d\n' "$2" >"$ZKV_LOCKS/LCK..$1"; }
export ZKV_LOCKS="$work/locks"
mkdir -p "$ZKV_LOCKS"

machine pty_marked_as_com3
ln -s "$root/dev/pts/3" "$root/ports/COM3"
mark 3 $$
expect "a running simulator's pseudo-terminal as COM3" skip "COM3 -> $root/dev/pts/3"

machine pty_of_ended_simulator
ln -s "$root/dev/pts/3" "$root/ports/COM1"
mark 3 "$ended_pid"
expect "COM1 left by a simulator stopped hard, its pseudo-terminal now another terminal's" "start COM1" "no COM entry"

machine pty_unmarked
rm -f "$ZKV_LOCKS"/LCK..*
ln -s "$root/dev/pts/3" "$root/ports/COM2"
expect "a pseudo-terminal no running program has marked" "start COM1" "no COM entry"

machine usb_adapter
touch "$root/dev/ttyUSB0"
expect "a USB serial adapter" skip "$root/dev/ttyUSB0"

machine acm_device
touch "$root/dev/ttyACM1"
expect "a USB modem-class line" skip "$root/dev/ttyACM1"

machine uart_unknown
serial_port 0 0 unknown
serial_port 1 0 unknown
expect "ttyS ports without a UART" "start COM1" "no serial hardware"

machine uart_known_in_sys
serial_port 0 0 unknown
serial_port 1 4 -
expect "a silent built-in port /sys knows, as COM2" "start COM1" "no instrument answered on the built-in ports ttyS1 (type 4)"

machine uart_known_in_proc
serial_port 0 - 16550A
expect "a silent built-in port /proc names, as COM1" "start COM2" "ttyS0 (16550A)"

machine instrument_on_builtin_port
serial_port 0 - 16550A
serial_port 1 - 16550A
touch "$root/dev/ttyS1.answers"
expect "an instrument on the second built-in port" skip "an instrument answers on $root/dev/ttyS1 (COM2)"

machine builtin_port_held
serial_port 0 - 16550A
touch "$root/dev/ttyS0.held"
expect "a built-in port another program holds" skip "$root/dev/ttyS0 (COM1) could not be asked"

machine asked
touch "$root/dev/ttyUSB0"
serial_port 0 4 16550A
touch "$root/dev/ttyS0.answers"
expect "asked for, with serial hardware" "start COM2" "ZKV_SIMULATOR=1" 1

machine asked_with_com1_taken
ln -s "$root/dev/pts/3" "$root/ports/COM1"
mark 3 $$
ln -s "$root/dev/ttyUSB4" "$root/ports/COM2"
expect "asked for, with COM1 leading to a line and COM2 to an unplugged one" "start COM3" "ZKV_SIMULATOR=1" 1

machine forbidden
expect "ZKV_SIMULATOR=0 forbids it" skip "ZKV_SIMULATOR=0" 0

machine left_to_the_rule
expect "an empty ZKV_SIMULATOR leaves it to the rule" "start COM1" "no COM entry" ""

machine leftover
ln -s "$root/dev/pts/9" "$root/ports/COM1"
echo "notes" >"$root/ports/README"
expect "a stopped simulator's link and a file that is no port" "start COM1" "no COM entry"

machine unplugged
ln -s "$root/dev/ttyUSB1" "$root/ports/COM2"
expect "a linked adapter that is unplugged" skip "COM2 -> $root/dev/ttyUSB1"

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
