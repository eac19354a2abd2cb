#!/usr/bin/env bash
# The keyboard's terminal modes, seen from the terminal's side of a
# pseudo-terminal: at the first screen the program turns on application
# keypad, Alt as ESC (saving the old setting) and modifyOtherKeys, and asks
# for the kitty protocol together with a device-attributes request. A
# terminal that answers the kitty query gets the protocol pushed (and popped
# at the end); one that answers only the device attributes does not; one
# that answers nothing costs no more than a short wait. At the end every
# mode is undone, the kitty pop first. No cursor-position query is sent.
set -euo pipefail

: "${BUILD_DIR:?}"
PROBE="$BUILD_DIR/bin/entry_probe"
[ -x "$PROBE" ] || { echo "missing $PROBE"; exit 1; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

python3 - "$PROBE" "$WORK" <<'EOF'
import fcntl, os, pty, re, select, signal, struct, sys, termios, time

probe, work = sys.argv[1], sys.argv[2]
failures = []

def read_until(fd, want, seconds):
    """Reads the program's output until `want` appears or time runs out."""
    data = b""
    end = time.monotonic() + seconds
    while want not in data:
        left = end - time.monotonic()
        if left <= 0:
            break
        ready, _, _ = select.select([fd], [], [], left)
        if not ready:
            break
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data

def balanced(stream, on, off):
    """Each `on` is undone by an `off` before the next `on`, and at the end."""
    depth = 0
    for token in re.findall(re.escape(on) + b"|" + re.escape(off), stream):
        depth += 1 if token == on else -1
        if depth not in (0, 1):
            return False
    return depth == 0

def run(name, answer, want_kitty, keys, expected_key, stop_and_continue=False, term="xterm", f1=None):
    out = os.path.join(work, name + ".out")
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = {"PATH": "/usr/bin:/bin", "TERM": term, "LANG": "C.UTF-8", "ESCDELAY": "25"}
        os.execve(probe, [probe, out, "1"], env)
    start = read_until(fd, b"\033[c", 10)
    if b"\033[?u\033[c" not in start:
        failures.append(f"{name}: no kitty query with a device-attributes request")
    for mode in (b"\033=", b"\033[?1036s\033[?1036h", b"\033[>4;1m"):
        if mode not in start:
            failures.append(f"{name}: mode {mode!r} not turned on")
    if b"ENTRY 1" not in start:
        failures.append(f"{name}: the screen was not drawn before the query")
    asked = time.monotonic()
    if answer:
        os.write(fd, answer)
    rest = b""
    if stop_and_continue:
        # Stopped and continued from outside (no SIGTSTP): the program
        # takes the terminal again while its modes are still on.
        rest += read_until(fd, b"\033[>1u" if want_kitty else b"\0never", 2)
        os.kill(pid, signal.SIGSTOP)
        time.sleep(0.2)
        os.kill(pid, signal.SIGCONT)
        rest += read_until(fd, b"\033[?1049h", 5)
        asked = time.monotonic()
    os.write(fd, keys)
    rest += read_until(fd, b"\0never", 10)   # up to the end of the output
    took = time.monotonic() - asked
    if took > 2.0:
        failures.append(f"{name}: {took:.1f} s from the query to the end")
    pushed = b"\033[>1u" in rest
    status = None
    for _ in range(100):
        done, st = os.waitpid(pid, os.WNOHANG)
        if done:
            status = st
            break
        time.sleep(0.1)
    if status is None:
        os.kill(pid, signal.SIGKILL)
        _, status = os.waitpid(pid, 0)
    os.close(fd)
    everything = start + rest
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        failures.append(f"{name}: probe status {status}")
    if pushed != want_kitty:
        failures.append(f"{name}: kitty protocol pushed={pushed}, expected {want_kitty}")
    off = [b"\033[>4m", b"\033[?1036r", b"\033>"]
    if want_kitty:
        off.insert(0, b"\033[<u")
    positions = [rest.rfind(m) for m in off]   # the last time each is written
    if -1 in positions or positions != sorted(positions):
        failures.append(f"{name}: modes not undone in order at the end: {rest[-200:]!r}")
    for on, off in ((b"\033[>1u", b"\033[<u"), (b"\033[?1036s", b"\033[?1036r"), (b"\033[>4;1m", b"\033[>4m")):
        if not balanced(everything, on, off):
            failures.append(f"{name}: {on!r} not undone by {off!r} each time")
    if b"\033[6n" in everything:
        failures.append(f"{name}: a cursor-position query was sent")
    try:
        line = open(out).read()
    except OSError:
        line = ""
    if f"key={expected_key} " not in line:
        failures.append(f"{name}: result {line!r}, expected key={expected_key}")
    if f1 is not None and f"f1=[{f1}" not in line:
        failures.append(f"{name}: result {line!r}, expected f1=[{f1}...")

# kitty answers its flags before the device attributes; F5 in its form.
run("kitty", b"\033[?0u\033[?62;22c", True, b"\033[15~", 5)
# A terminal without the protocol; Ctrl+F3 is CSI 1;5R, never a cursor report.
run("plain", b"\033[?64;1;2;6;22c", False, b"\033[1;5R", 23)
# A terminal that answers nothing at all; keypad Enter in application mode.
run("silent", None, False, b"\033OM", 0)
# PuTTY under its default TERM=xterm, known by its device attributes (a
# VT102): keypad * and / are typed, not F3 and F2; under TERM=putty too.
# The same bytes from a real xterm are F3.
run("putty-as-xterm", b"\033[?6c", False, b"\033OR\033OQ\r", 0, f1="*/")
run("putty", b"\033[?6c", False, b"\033OR\r", 0, term="putty", f1="*")
run("xterm-ss3-r", b"\033[?64;1;2;6;22c", False, b"\033OR", 3)
# Stopped and continued with the kitty protocol on: still one push per pop
# and the user's Alt setting saved once.
run("kitty-stopped", b"\033[?0u\033[?62;22c", True, b"\033[15~", 5, stop_and_continue=True)

for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print("keyboard modes: all cases passed")
EOF
