#!/usr/bin/env python3
"""End-to-end printing speed: the real dovrin beside `pr -2` and `cat`.

  bench/print_speed_e2e.py [--build DIR] [--megabytes N] [--repeats N] [--keep]
                           [--text program|controls] [--utf8-megabytes N]

Generates one text file of program-like lines (default about 250 MB), warms
the page cache with it, prints it once with dovrin (for the stream's size),
then, in one run and on the same file:
  - `cat FILE > OUT`            the cost of reading the input and writing it;
  - `io_floor FILE OUT BYTES`   reading the file and writing as many bytes as
                                dovrin's stream, in the same pieces as dovrin
                                (its buffer, whole pages), with no work on
                                lines ("read+write");
  - the same with disk space set aside ahead of the writes, as dovrin does
    for a long output to a disk file ("rw+reserve"): the limit reading and
    writing set for dovrin, against which "x limit" is given;
  - `pr -2 FILE > OUT`          a two-column paginator;
  - dovrin, two columns to a disk file, driven on a pseudo-terminal of
    80 x 25 the way a user does it: the file name typed on the main screen,
    Enter, and F3 typed ahead (the program reads it once the file is printed,
    then ends). Its time runs from the Enter to the program's end;
  - `dovrin-print -o OUT FILE`, the same printing from the command line,
    whose stream must equal dovrin's byte for byte.
Then, unless --utf8-megabytes is 0, a text of that size (default 100 MB)
printed twice by dovrin in each round: in ASCII, and the same text in UTF-8
with one character in ten (less the tabs and line ends at those places) a
letter of two bytes (e acute), read in
the auto mode and printed as Roman-8 bytes; the ratio of the two times in
each round is given, and the two streams must differ only in that letter.
Each is run --repeats times; the best run counts (the machine may be busy).
Reports MB/s of input, the ratios to cat and to the limit, and the peak
resident memory of the process, and checks that dovrin printed what it was
given. As a machine's speed may drift from one moment to the next, cat is
run just before dovrin in each round, and the ratio of the two in each
round is given too (median, lowest, highest). User and system times come from the kernel's accounting, which
samples: on a busy machine they are rough.
"""
import argparse
import os
import pty
import random
import select
import shutil
import statistics
import signal
import subprocess
import sys
import tempfile
import termios
import fcntl
import struct
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
STREAM = os.path.join(SOURCE, "tests", "e2e", "program_stream.py")
F3 = b"\x1bOR"


def generate(path, megabytes, controls=False):
    """Program-like text: indented lines of a small vocabulary, tabs, empty
    lines, some lines longer than a record, one line in five ending in CR LF.
    A 4 MB block of random lines is written again and again, each copy with
    its lines in another order, so the file is large without taking long.
    With controls, the text of a report full of what the quick reading leaves
    to the general reader: a printer command (an escape sequence) in one
    line in four, a form feed in one in twenty (alone, at the start or
    inside), tabs between columns in one in three, some past 128 bytes."""
    rng = random.Random(20261224)
    words = ["if", "(", ")", "return", "int", "count", "=", "page", "+", "1;", "line",
             "column", "{", "}", "for", "while", "print", "heading", "text", "file", "0;",
             "buffer", "rows", "->", "status", "else", "&&", "const"]
    lines = []
    size = 0
    while size < 4_000_000:
        kind = rng.randrange(100)
        text = ""
        if kind >= 8:
            length = 10 + rng.randrange(71)
            if kind >= 98:
                length = 200 + rng.randrange(100)
            elif kind >= 93:
                length = 80 + rng.randrange(81)
            indent = ("\t" if rng.randrange(3) else "    ") * rng.randrange(5)
            body = []
            n = len(indent)
            while n < length:
                w = rng.choice(words)
                body.append(w)
                n += len(w) + 1
            text = indent + " ".join(body)
            if rng.randrange(10) == 0:
                text += "\t// note"
            if controls:
                if rng.randrange(3) == 0:
                    cut = rng.randrange(len(text) + 1)
                    text = text[:cut] + "\t" + text[cut:]
                if rng.randrange(4) == 0:
                    command = rng.choice(["\x1b(s3B", "\x1b(s0B", "\x1b&d0D", "\x1b&d@", "\x1b(s1S"])
                    cut = rng.randrange(len(text) + 1)
                    text = text[:cut] + command + text[cut:]
        if controls and rng.randrange(20) == 0:
            cut = rng.choice([0, 0, len(text), rng.randrange(len(text) + 1)])
            text = text[:cut] + "\f" + text[cut:]
        line = (text + ("\r\n" if rng.randrange(5) == 0 else "\n")).encode()
        lines.append(line)
        size += len(line)
    target = megabytes * 1_000_000
    written = 0
    with open(path, "wb") as f:
        while written < target:
            rng.shuffle(lines)
            block = b"".join(lines)
            f.write(block)
            written += len(block)
    return written


def peak_rss(pid, known):
    """The process's resident high-water mark in KiB (VmHWM), or known when
    it can no longer be read. wait4's ru_maxrss is no use here: a child
    started from this process counts this process's memory too."""
    try:
        with open("/proc/%d/status" % pid, "rb") as f:
            for line in f:
                if line.startswith(b"VmHWM:"):
                    return max(known, int(line.split()[1]))
    except OSError:
        pass
    return known


def timed(argv, stdout_path, cwd=None, env=None):
    """Runs a command with its output in a file: (seconds, peak RSS KiB)."""
    with open(stdout_path, "wb") as out:
        start = time.perf_counter()
        proc = subprocess.Popen(argv, stdout=out, cwd=cwd, env=env)
        rss = 0
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid == proc.pid:
                break
            rss = peak_rss(proc.pid, rss)
            time.sleep(0.005)
        seconds = time.perf_counter() - start
        proc.returncode = 0
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s failed" % " ".join(argv))
    return seconds, rss, usage.ru_utime, usage.ru_stime


class Pane:
    """dovrin on a pseudo-terminal of 80 x 25; everything it draws is read
    and kept (the last part), so it never waits on a full terminal."""

    def __init__(self, program, cwd, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execve(program, [program], env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.seen = b""

    def pump(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        self.seen = (self.seen + data)[-65536:]
        # Answers a primary device attributes query as a VT220 would.
        if b"\x1b[c" in data:
            os.write(self.fd, b"\x1b[?62;22c")
        return True

    def wait_for(self, text, limit=20.0):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if text in self.seen:
                return
            self.pump(0.05)
        raise SystemExit("dovrin never showed %r" % text)

    def type(self, data):
        os.write(self.fd, data)

    def wait_end(self, limit):
        """Drains the screen until the program ends: (status, peak RSS KiB,
        rusage)."""
        end = time.monotonic() + limit
        rss = 0
        while time.monotonic() < end:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                return status, rss, usage
            rss = peak_rss(self.pid, rss)
            self.pump(0.005)
        os.kill(self.pid, signal.SIGKILL)
        raise SystemExit("dovrin did not end within %.0f s" % limit)


def run_dovrin(program, work, name):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm", "LANG": "C.UTF-8",
           "XELCFG": "BENCH.CFG", "HOME": work}
    if "DOVRIN_SCAN_KERNEL" in os.environ:   # the kernel to measure
        env["DOVRIN_SCAN_KERNEL"] = os.environ["DOVRIN_SCAN_KERNEL"]
    output = os.path.join(work, "DOVRIN.PRT")
    if os.path.exists(output):
        os.remove(output)
    pane = Pane(program, work, env)
    pane.wait_for(b"Filename/Ext:")
    time.sleep(0.2)   # the keyboard set-up is done before the first key
    pane.type(name.encode())
    time.sleep(0.1)
    start = time.perf_counter()
    pane.type(b"\r")
    pane.type(F3)
    status, rss, usage = pane.wait_end(600)
    seconds = time.perf_counter() - start
    os.close(pane.fd)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("dovrin ended with %d" % os.waitstatus_to_exitcode(status))
    return seconds, rss, usage.ru_utime, usage.ru_stime


def run_print_tool(tool, work, name):
    """dovrin-print with the same configuration, into a file of its own."""
    output = os.path.join(work, "TOOL.PRT")
    if os.path.exists(output):
        os.remove(output)   # as dovrin's output is: a new file each time
    return timed([tool, "-q", "-o", output, name], os.devnull, cwd=work, env=dict(os.environ, XELCFG="BENCH.CFG"))


def generate_utf8_pair(ascii_path, utf8_path, megabytes):
    """The same program-like text twice: in ASCII, and in UTF-8 where the
    character at every tenth place, unless it is a tab or a line end, is
    an e acute (an e in the ASCII copy). Returns the share of characters
    that are the letter."""
    scratch = ascii_path + ".source"
    generate(scratch, megabytes)
    marked = bytes.maketrans(bytes(range(0x20, 0x7F)), b"\x01" * (0x7F - 0x20))
    letters = characters = 0
    with open(scratch, "rb") as src, open(ascii_path, "wb") as a, open(utf8_path, "wb") as u:
        while True:
            chunk = src.read(4_000_000)   # a multiple of ten: every tenth place stays every tenth
            if not chunk:
                break
            block = bytearray(chunk)
            block[9::10] = bytes(block[9::10]).translate(marked)
            letters += block.count(1)
            characters += len(block)
            a.write(bytes(block).replace(b"\x01", b"e"))
            u.write(bytes(block).replace(b"\x01", "\u00e9".encode()))
    os.remove(scratch)
    return letters / characters


def same_but_the_letter(utf8_stream, ascii_stream):
    """Whether the UTF-8 text's stream is the ASCII one's with Roman-8's e
    acute (0xC5) where the ASCII one has the e put in its place: the same
    size, and equal once 0xC5 is read as e and the names in the headings
    (U.TXT, A.TXT; the text has no capitals) are the same."""
    if os.path.getsize(utf8_stream) != os.path.getsize(ascii_stream):
        return False
    back = bytes.maketrans(b"\xc5U", b"eA")
    names = bytes.maketrans(b"U", b"A")
    with open(utf8_stream, "rb") as u, open(ascii_stream, "rb") as a:
        while True:
            x, y = u.read(1 << 20), a.read(1 << 20)
            if x.translate(back) != y.translate(names):
                return False
            if not x:
                return True


def compare_utf8(program, work, megabytes, repeats):
    """dovrin on the same text in ASCII and in UTF-8, in paired rounds."""
    ascii_name, utf8_name = "A.TXT", "U.TXT"
    share = generate_utf8_pair(os.path.join(work, ascii_name), os.path.join(work, utf8_name), megabytes)
    mb = os.path.getsize(os.path.join(work, ascii_name)) / 1e6
    for name in (ascii_name, utf8_name):
        timed(["cat", os.path.join(work, name)], os.devnull)   # page cache
    run_dovrin(program, work, ascii_name)
    os.rename(os.path.join(work, "DOVRIN.PRT"), os.path.join(work, "ASCII.PRT"))
    run_dovrin(program, work, utf8_name)
    if not same_but_the_letter(os.path.join(work, "DOVRIN.PRT"), os.path.join(work, "ASCII.PRT")):
        raise SystemExit("the UTF-8 text's stream is not the ASCII text's with its letter")
    times = {ascii_name: [], utf8_name: []}
    for round_ in range(repeats):
        # Each round has both; which goes first changes from round to round.
        order = (ascii_name, utf8_name) if round_ % 2 == 0 else (utf8_name, ascii_name)
        for name in order:
            times[name].append(run_dovrin(program, work, name)[0])
    paired = sorted(u / a for a, u in zip(times[ascii_name], times[utf8_name]))
    print("print_speed_e2e: UTF-8 text, %.1f MB as ASCII, %.1f%% of its characters a two-byte letter" % (
        mb, share * 100))
    print("  %-12s %9s %9s" % ("", "seconds", "MB/s"))
    for label, name in (("ascii", ascii_name), ("utf-8", utf8_name)):
        print("  %-12s %9.3f %9.1f" % (label, min(times[name]), mb / min(times[name])))
    print("  utf-8 x ascii in each round: median %.3f, lowest %.3f, highest %.3f (at most 2 wanted)" % (
        statistics.median(paired), paired[0], paired[-1]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--megabytes", type=int, default=250)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--utf8-megabytes", type=int, default=100,
                        help="size of the UTF-8 comparison's text (0: none)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch directory")
    parser.add_argument("--text", choices=("program", "controls"), default="program",
                        help="program text, or a report rich in form feeds, tabs and printer commands")
    args = parser.parse_args()
    program = os.path.join(os.path.abspath(args.build), "bin", "dovrin")
    tool = os.path.join(os.path.abspath(args.build), "bin", "dovrin-print")
    for built in (program, tool, os.path.join(os.path.abspath(args.build), "bin", "io_floor")):
        if not os.access(built, os.X_OK):
            raise SystemExit("%s is not built" % built)

    work = tempfile.mkdtemp(prefix="dovrin-speed-", dir=os.environ.get("TMPDIR", "/tmp"))
    try:
        name = "BIG.TXT"
        path = os.path.join(work, name)
        size = generate(path, args.megabytes, args.text == "controls")
        mb = size / 1e6
        subprocess.run([sys.executable, STREAM, "config", os.path.join(work, "BENCH.CFG"),
                        "columns=2", "orientation=P", "output=D", "diskFileName=DOVRIN.PRT",
                        "printHeading=Y", "duplex=N", "stopBeforePrint=N"], check=True)
        timed(["cat", path], os.path.join(work, "WARM"))   # page cache
        run_dovrin(program, work, name)
        stream_bytes = os.path.getsize(os.path.join(work, "DOVRIN.PRT"))
        os.rename(os.path.join(work, "DOVRIN.PRT"), os.path.join(work, "FIRST.PRT"))   # dovrin's, to compare with
        floor = os.path.join(os.path.abspath(args.build), "bin", "io_floor")

        results = {"cat": [], "read+write": [], "rw+reserve": [], "pr -2": [], "dovrin": [], "dovrin-print": []}
        for round_ in range(args.repeats):
            # cat just before dovrin: the ratio of the two in one round is
            # what a machine whose speed drifts still measures fairly.
            results["cat"].append(timed(["cat", path], os.path.join(work, "CAT.OUT")))
            # dovrin and dovrin-print take turns at going first: the second
            # writes while the first one's stream is still being written
            # back, which would count against it every time.
            def dovrin_turn():
                results["dovrin"].append(run_dovrin(program, work, name))
                os.remove(os.path.join(work, "DOVRIN.PRT"))
            def tool_turn():
                results["dovrin-print"].append(run_print_tool(tool, work, name))
            for turn in ((dovrin_turn, tool_turn) if round_ % 2 == 0 else (tool_turn, dovrin_turn)):
                turn()
            os.rename(os.path.join(work, "TOOL.PRT"), os.path.join(work, "DOVRIN.PRT"))
            floor_out = os.path.join(work, "FLOOR.OUT")
            for k, extra in (("read+write", []), ("rw+reserve", ["reserve"])):
                if os.path.exists(floor_out):
                    os.remove(floor_out)   # as dovrin's output is: a new file each time
                results[k].append(timed([floor, path, floor_out, str(stream_bytes)] + extra, os.devnull))
            results["pr -2"].append(timed(["pr", "-2", path], os.path.join(work, "PR.OUT")))
        out_mb = os.path.getsize(os.path.join(work, "DOVRIN.PRT")) / 1e6

        best = {k: min(v) for k, v in results.items()}   # the fastest run of each
        print("print_speed_e2e: %s, %.1f MB of %s text, best of %d runs, scan kernel %s" % (
        program, mb, args.text, args.repeats, os.environ.get("DOVRIN_SCAN_KERNEL", "(the best)")))
        print("  %-12s %9s %9s %9s %9s %9s %9s %14s" % ("", "seconds", "user", "system", "MB/s", "x cat",
                                                         "x limit", "peak RSS KiB"))
        for k in ("cat", "read+write", "rw+reserve", "pr -2", "dovrin", "dovrin-print"):
            seconds, _, user, system = best[k]
            rss = max(r[1] for r in results[k])
            print("  %-12s %9.3f %9.3f %9.3f %9.1f %9.3f %9.3f %14d" % (
                k, seconds, user, system, mb / seconds, best["cat"][0] / seconds,
                best["rw+reserve"][0] / seconds, rss))
        print("  dovrin wrote %.1f MB; %.2f times as fast as pr -2" % (out_mb, best["pr -2"][0] / best["dovrin"][0]))
        paired = sorted(c[0] / d[0] for c, d in zip(results["cat"], results["dovrin"]))
        print("  x cat in each round (cat just before dovrin): median %.3f, lowest %.3f, highest %.3f" % (
            statistics.median(paired),
            paired[0], paired[-1]))
        print("  dovrin-print x dovrin: %.3f (above 1: faster)" % (best["dovrin"][0] / best["dovrin-print"][0]))
        # Run one right after the other in each round, so the ratio of a
        # round is what a machine whose speed drifts still measures fairly.
        tool = sorted(d[0] / t[0] for d, t in zip(results["dovrin"], results["dovrin-print"]))
        print("  dovrin-print x dovrin in each round: median %.3f, lowest %.3f, highest %.3f" % (
            statistics.median(tool), tool[0], tool[-1]))
        with open(os.path.join(work, "FIRST.PRT"), "rb") as a, open(os.path.join(work, "DOVRIN.PRT"), "rb") as b:
            while True:
                x, y = a.read(1 << 20), b.read(1 << 20)
                if x != y:
                    raise SystemExit("dovrin-print's stream differs from dovrin's")
                if not x:
                    break
        if out_mb < mb * 0.5:
            raise SystemExit("the printer stream is too short: the file was not printed")
        if args.utf8_megabytes > 0:
            for big in ("BIG.TXT", "FIRST.PRT", "DOVRIN.PRT", "CAT.OUT", "PR.OUT", "FLOOR.OUT", "WARM"):
                if os.path.exists(os.path.join(work, big)):
                    os.remove(os.path.join(work, big))   # room on the disk for the next texts
            compare_utf8(program, work, args.utf8_megabytes, args.repeats)
    finally:
        if args.keep:
            print("scratch directory kept:", work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
