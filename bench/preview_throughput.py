#!/usr/bin/env python3
"""Throughput and memory of dovrin-preview.

    python3 bench/preview_throughput.py [BUILD] [--baseline DIR] [--repeats N] [--pages N]

BUILD defaults to build; --baseline names another build folder (or a
dovrin-preview program) to measure beside it in the same run, such as the
preview built from an earlier commit in a scratch folder:

    git archive main | tar -x -C /tmp/base && make -C /tmp/base build
    python3 bench/preview_throughput.py build --baseline /tmp/base/build

Makes the printer stream DOVRIN writes with the sample settings (two
columns, portrait, 12 lines and 16.67 characters per inch, heading on,
duplex: 230 lines a page) for a tenth of the pages and for all of them
(1000 by default), renders each to PDF and to PNG pages at 100 dpi, and
prints pages per second and the peak resident memory of each program, the
median of the rounds; the two stream lengths show whether memory grows
with the stream. The rounds alternate the programs, so a machine whose
speed drifts treats them alike. The stream is the one the end-to-end
tests check the program against (tests/e2e/program_stream.py).
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
STREAM = os.path.join(SOURCE, "tests", "e2e", "program_stream.py")
WORDS = ("invoice order item price total stock delivery customer account balance "
         "street harbour town number amount tax date page column line").split()
LINES_PER_PAGE = 230  # two columns of 115 rows


def text_file(path, lines):
    with open(path, "w") as f:
        for n in range(lines):
            words = [WORDS[(n * 7 + k * 3) % len(WORDS)] for k in range(10)]
            f.write(("%06d %s" % (n, " ".join(words)))[:70] + "\n")


def program(path):
    candidate = os.path.join(path, "bin", "dovrin-preview")
    return candidate if os.path.isdir(path) else path


def run(preview, stream, out, png, work):
    """Seconds, processor seconds and peak resident memory (MB) of one
    rendering; the processor time is the steadier figure on a busy machine.

    The program runs under /usr/bin/time, whose own small process is the
    one forked from here: a process forked from this script would count
    this script's memory, held before its exec, as its own peak."""
    args = [preview, "-o", out] + (["--dpi", "100"] if png else []) + [stream]
    report = os.path.join(work, "time.out")
    timer = ["/usr/bin/time", "-f", "%M %U %S", "-o", report] if os.access("/usr/bin/time", os.X_OK) else []
    start = time.monotonic()
    status = subprocess.run(timer + args, stderr=subprocess.DEVNULL).returncode
    seconds = time.monotonic() - start
    if status != 0:
        sys.exit("%s failed on %s" % (preview, stream))
    if not timer:
        return seconds, float("nan"), float("nan")
    peak, user, system = (float(v) for v in open(report).read().split()[-3:])
    return seconds, user + system, peak / 1024


def clear(folder):
    for name in os.listdir(folder):
        os.unlink(os.path.join(folder, name))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(SOURCE, "build"))
    parser.add_argument("--baseline")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--pages", type=int, default=1000)
    options = parser.parse_args()
    programs = [("this build", program(options.build))]
    if options.baseline:
        programs.append(("baseline", program(options.baseline)))
    env = dict(os.environ, SOURCE_DIR=SOURCE)
    with tempfile.TemporaryDirectory() as work:
        cfg = os.path.join(work, "XELCFG.CFG")
        subprocess.run([sys.executable, STREAM, "config", cfg], check=True, env=env)
        pngs = os.path.join(work, "png")
        os.mkdir(pngs)
        for pages in (options.pages // 10, options.pages):
            text = os.path.join(work, "TEXT.TXT")
            stream = os.path.join(work, "DOVRIN.PRT")
            text_file(text, pages * LINES_PER_PAGE)
            with open(stream, "wb") as out:
                subprocess.run([sys.executable, STREAM, "expect", cfg, "122426", "TEXT.TXT"], check=True,
                               cwd=work, env=env, stdout=out)
            size = os.path.getsize(stream) / 1e6
            for form in ("PDF", "PNG"):
                results = {label: [] for label, _ in programs}
                for _ in range(options.repeats):
                    for label, preview in programs:
                        if form == "PDF":
                            results[label].append(run(preview, stream, os.path.join(work, "out.pdf"), False, work))
                        else:
                            clear(pngs)
                            results[label].append(run(preview, stream, os.path.join(pngs, "p%d.png"), True, work))
                for label, _ in programs:
                    seconds = statistics.median(r[0] for r in results[label])
                    cpu = statistics.median(r[1] for r in results[label])
                    peak = max(r[2] for r in results[label])
                    print("%4d pages (%5.1f MB stream) to %s, %-10s: %6.2f s = %7.1f pages/s (%6.2f s of processor),"
                          " peak RSS %5.1f MB" % (pages, size, form, label, seconds, pages / seconds, cpu, peak))
                if len(programs) == 2:
                    mine, base = ([statistics.median(r[i] for r in results[p[0]]) for i in (0, 1)] for p in programs)
                    print("%4d pages to %s: this build takes %.2f times the baseline's time, %.2f times its processor time"
                          % (pages, form, mine[0] / base[0], mine[1] / base[1]))


if __name__ == "__main__":
    main()
