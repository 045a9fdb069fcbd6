#!/usr/bin/env python3
"""Asks a serial line whether an instrument answers on it, as the workstation's search does.

Usage: line_probe.py DEVICE [WAIT_SECONDS]
Sends the detection broadcast at 9600 baud, 8 data bits, no parity, one stop bit, and waits for a
detection reply. Exit status: 0 an instrument answered, 1 nothing answered, 2 the line could not
be asked (missing, in use by another program, or refusing its settings).
"""
import errno
import fcntl
import os
import re
import select
import sys
import termios
import time

BROADCAST = b"\xff:0;0;14891\r"
DETECTION_REPLY = re.compile(rb"\xff!\d+;\$70;")


PTY_SLAVE_MAJORS = range(136, 144)
PTY_MASTER = os.makedev(5, 2)


def is_far_end(pid, device):
    """Whether the process holds the master side of the pseudo-terminal the device is: a simulated
    instrument marks its line with a lock file of its own and still answers on it."""
    try:
        rdev = os.stat(device).st_rdev
    except OSError:
        return False
    if os.major(rdev) not in PTY_SLAVE_MAJORS:
        return False
    index = (os.major(rdev) - PTY_SLAVE_MAJORS[0]) * 256 + os.minor(rdev)
    fds = "/proc/%d/fd" % pid
    try:
        names = os.listdir(fds)
    except OSError:
        return False
    for name in names:
        try:
            if os.stat(os.path.join(fds, name)).st_rdev != PTY_MASTER:
                continue
            with open("/proc/%d/fdinfo/%s" % (pid, name)) as info:
                if "tty-index:\t%d\n" % index in info.read(1024):
                    return True
        except OSError:
            continue
    return False


def held_by_another_program(device):
    folder = os.environ.get("ZKV_LOCKS") or "/run/lock"
    name = os.path.basename(os.path.realpath(device))
    try:
        with open(os.path.join(folder, "LCK.." + name), "rb") as lock:
            pid = int(lock.read(64).split()[0])
    except (OSError, ValueError, IndexError):
        return False
    try:
        os.kill(pid, 0)
    except OSError as error:
        if error.errno != errno.EPERM:
            return False
    return pid != os.getpid() and not is_far_end(pid, device)


def set_raw_9600(fd):
    attrs = termios.tcgetattr(fd)
    attrs[0] = 0  # no input processing
    attrs[1] = 0  # no output processing
    attrs[2] = termios.CS8 | termios.CREAD | termios.CLOCAL
    attrs[3] = 0  # no echo, no canonical mode, no signals
    attrs[4] = attrs[5] = termios.B9600
    attrs[6][termios.VMIN] = 0
    attrs[6][termios.VTIME] = 0
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    termios.tcflush(fd, termios.TCIOFLUSH)


def probe(device, wait):
    if held_by_another_program(device):
        return 2
    try:
        fd = os.open(device, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    except OSError:
        return 2
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        set_raw_9600(fd)
        os.write(fd, BROADCAST)
        received = b""
        deadline = time.monotonic() + wait
        while len(received) < 2048:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select([fd], [], [], left)
            if not ready:
                break
            chunk = os.read(fd, 256)
            if not chunk:
                break
            received += chunk
            if DETECTION_REPLY.search(received):
                return 0
        return 1
    except OSError:
        return 2
    finally:
        os.close(fd)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    sys.exit(probe(sys.argv[1], float(sys.argv[2]) if len(sys.argv) == 3 else 1.5))
