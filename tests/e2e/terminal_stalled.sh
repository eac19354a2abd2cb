#!/usr/bin/env bash
# A terminal that stops taking output (a hung connection, a paused
# emulator) must not keep the ending signals out: dovrin, repainting into a
# pty nobody reads any more, still ends on SIGTERM or SIGHUP within a few
# seconds, and its terminal modes are put back.
set -euo pipefail
: "${BUILD_DIR:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
python3 - "$BUILD_DIR/bin/dovrin" <<'PY'
import fcntl, os, signal, struct, sys, termios, time

program = os.path.abspath(sys.argv[1])

def run(signal_number):
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    before = termios.tcgetattr(slave)
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.environ["TERM"] = "xterm"
        try:
            os.execv(program, [program])
        finally:
            os._exit(127)
    os.set_blocking(master, False)
    # Read the first screen, then read nothing more while repaints fill
    # the pty until the program waits for the terminal.
    deadline = time.time() + 1.5
    while time.time() < deadline:
        try:
            os.read(master, 65536)
        except BlockingIOError:
            time.sleep(0.02)
    queued, same, i = -1, 0, 0
    while same < 10 and i < 400:
        fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25 + i % 2, 80, 0, 0))
        os.kill(pid, signal.SIGWINCH)
        time.sleep(0.03)
        now = struct.unpack("i", fcntl.ioctl(master, termios.FIONREAD, b"\0\0\0\0"))[0]
        same = same + 1 if now == queued else 0
        queued, i = now, i + 1
    if same < 10:
        sys.exit("FAIL: the pty never filled up")
    os.kill(pid, signal_number)
    start = time.time()
    while time.time() - start < 6:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        time.sleep(0.05)
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        sys.exit(f"FAIL: {signal.Signals(signal_number).name} did not end dovrin on a stalled terminal")
    after = termios.tcgetattr(slave)
    if after[:6] != before[:6]:
        sys.exit(f"FAIL: terminal modes not restored after {signal.Signals(signal_number).name}")
    os.close(master)
    os.close(slave)

for s in (signal.SIGTERM, signal.SIGHUP):
    run(s)
PY
echo "terminal stalled: ok"
